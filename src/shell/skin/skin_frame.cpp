/*
 * Implements the skin pop-up. Clicks on its buttons become skin broadcasts through SkinObserver,
 * list pictures and the reset are also recorded in the skin INI file, and the tab buttons switch
 * pages. Opening places the frame under its anchor button, and losing the focus closes it; while
 * the file dialog is open, inDialog_ and closeAfterDialog_ defer that close. OnFinalMessage
 * deletes the object, and a counter tracks how many frames exist.
 */
#include "shell/skin/skin_frame.h"

#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QWidget>

#include "platform/dui/container.h"
#include "platform/dui/control.h"
#include "platform/dui/resource_manager.h"
#include "platform/sys/debug_output.h"
#include "shell/msg_wnd.h"
#include "shell/skin/skin_ini.h"
#include "shell/skin/skin_observer.h"

namespace shell::skin {
namespace {

// Frames constructed minus frames destroyed, read by LiveCount.
int g_liveFrames = 0;

bool Is(const QString& name, const char* what) { return name.compare(QLatin1String(what), Qt::CaseInsensitive) == 0; }

void Broadcast(bool colourFlag, dui::ARGB colour, const QString& image) {
  SkinObserver::Instance().Broadcast(SkinChangedParam{colourFlag, colour, image});
}

void RememberPicture(const char* flags, const QString& image) {
  // A failed write is only logged; the broadcast has already changed the background.
  if (!WriteSkinChoice(SkinIniPath(), flags, image.toStdString())) {
    sys::DebugOutF("%s cannot be written; the choice is not remembered", SkinIniPath().string().c_str());
  }
}

// An image description naming the file alone; a path with '=' would read as
// a list of keys otherwise.
QString PictureDescription(const QString& file) {
  // Paths without '=' pass unchanged, and so does a path that also holds a quote, which file='...'
  // cannot wrap. For example, /a/b=c.png becomes file='/a/b=c.png'.
  if (!file.contains('=') || file.contains('\'')) return file;
  return QStringLiteral("file='%1'").arg(file);
}

}  // namespace

bool IsReadablePicture(const QString& file) {
  QImageReader reader(file);
  // Reading it whole also applies Qt's allocation limit to huge pictures.
  return reader.canRead() && !reader.read().isNull();
}

CSkinFrame::CSkinFrame(dui::CControlUI* anchor) : anchor_(anchor) { ++g_liveFrames; }

CSkinFrame::~CSkinFrame() { --g_liveFrames; }

int CSkinFrame::LiveCount() { return g_liveFrames; }

dui::HWND CSkinFrame::Open(dui::HWND owner) {
  owner_ = owner;
  return Create(owner, QStringLiteral("skinframe"), dui::WS_POPUP | dui::WS_VISIBLE,
                dui::WS_EX_NOACTIVATE | dui::WS_EX_TOOLWINDOW | dui::WS_EX_TOPMOST);
}

void CSkinFrame::InitWindow() {
  SetIcon(QStringLiteral("APP_ICON"));
  PlaceAtAnchor();
}

void CSkinFrame::PlaceAtAnchor() {
  QWidget* host = GetWidget();
  if (!anchor_ || !host) return;
  // The frame keeps its size; its top right corner is the button's bottom right.
  const QPoint corner = anchor_->mapToGlobal(QPoint(anchor_->width(), anchor_->height()));
  const QRect own = GetWindowRect();
  MoveWindow(corner.x() - own.width(), corner.y(), own.width(), own.height());
}

void CSkinFrame::Notify(dui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String("click") && msg.pSender) {
    OnClick(msg.pSender);
    return;
  }
  WindowImplBase::Notify(msg);
}

void CSkinFrame::OnClick(dui::CControlUI* sender) {
  const QString name = sender->GetName();
  if (Is(name, "skin_image_btn")) {
    // The picture's description travels in the button's user data.
    Broadcast(false, 0, sender->GetUserData());
    RememberPicture("1", sender->GetUserData());
  } else if (Is(name, "skin_color_btn")) {
    // A colour choice is broadcast but not written to the INI file.
    Broadcast(true, sender->GetBkColor(), QString());
  } else if (Is(name, "skin_color")) {
    SelectPage(1);
  } else if (Is(name, "skin_image")) {
    SelectPage(0);
  } else if (Is(name, "skin_reset")) {
    Broadcast(false, 0, QString::fromLatin1(kDefaultBackground));
    RememberPicture("0", QString::fromLatin1(kDefaultBackground));
  } else if (Is(name, "skin_Custom")) {
    ChooseOwnPicture();
  }
}

void CSkinFrame::SelectPage(int page) {
  if (auto* tab = dynamic_cast<dui::CTabLayoutUI*>(m_pm.FindControl(QStringLiteral("skin_tab")))) tab->SelectItem(page);
}

QString CSkinFrame::ChoosePictureFile() {
  const QString title = dui::CResourceManager::GetInstance()->GetText(QStringLiteral("skin_custom_title_text"));
  return QFileDialog::getOpenFileName(nullptr, title, QString(), QStringLiteral("*.png (*.png);;*.* (*)"));
}

void CSkinFrame::ChooseOwnPicture() {
  // Set before the modal dialog, so the focus loss the dialog causes only marks the frame for
  // closing.
  inDialog_ = true;
  const QString file = ChoosePictureFile();
  if (!file.isEmpty()) {
    // An unreadable file is rejected before the broadcast, so receivers never get a custom picture
    // Qt cannot load; custom pictures are not remembered in the INI file.
    if (IsReadablePicture(file)) {
      Broadcast(false, 0, PictureDescription(file));
    } else {
      // The background stays; the user learns why nothing changed.
      ShowMessageBox(owner_, QStringLiteral("TALVO QM640"), QStringLiteral("skin_picture_unreadable_text"),
                     m_pm.GetDPI(), /*textIsResourceId=*/true, kButtonsOk);
    }
  }
  inDialog_ = false;
  // A focus loss that came during the dialog closes the frame now.
  if (closeAfterDialog_) Close(0);
}

dui::LRESULT CSkinFrame::HandleCustomMessage(dui::UINT message, dui::WPARAM, dui::LPARAM, bool& handled) {
  handled = false;
  if (message == dui::WM_KILLFOCUS) {
    // A dialog of the frame takes the focus; the frame goes when it is done.
    if (inDialog_) closeAfterDialog_ = true;
    else Close(0);
  }
  return 0;
}

// This is the frame's only delete, so no pointer to it may be used once its window is gone.
void CSkinFrame::OnFinalMessage(dui::HWND) { delete this; }

}  // namespace shell::skin
