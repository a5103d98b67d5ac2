// Program entry. The full start-up sequence (fonts, single instance, skin,
// main window) grows here; for now it opens the program's window.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <iostream>

#include "device_link/hid_listing.h"
#include "platform/sys/paths.h"

int main(int argc, char** argv) {
  // Diagnostic: list the HID collections present and exit, without a window.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list-hid") == 0) return devlink::WriteHidListing(std::cout) < 0 ? 1 : 0;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("TALVO QM640"));

  QWidget window;
  window.setWindowTitle(QStringLiteral("TALVO QM640"));
  window.resize(800, 572);
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel(QStringLiteral("TALVO QM640\nData: %1")
                               .arg(QString::fromStdString(sys::DataDir().string())));
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  window.show();
  return app.exec();
}
