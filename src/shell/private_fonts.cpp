/*
 * Wraps Qt's application font database. Each CPrivateFont keeps the id returned by
 * addApplicationFont, or -1 when nothing is loaded. CPrivateFonts loads its fixed file list from a
 * data folder into matching slots and removes them again in reverse order.
 */
#include "shell/private_fonts.h"

#include <QFontDatabase>

#include "platform/sys/debug_output.h"

namespace shell {

bool CPrivateFont::Load(const std::filesystem::path& file) {
  // Loading again first drops the previous font. file_ is stored even when the load then fails.
  Remove();
  file_ = file;
  std::error_code ec;
  // A missing path or a directory fails without asking Qt and without a log line.
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  id_ = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
  if (id_ < 0) sys::DebugOutF("font not usable: %s", file.c_str());
  return id_ >= 0;
}

void CPrivateFont::Remove() {
  // Resetting id_ to -1 makes a second Remove, for example from the destructor, do nothing.
  if (id_ >= 0) QFontDatabase::removeApplicationFont(id_);
  id_ = -1;
}

QStringList CPrivateFont::Families() const {
  return id_ >= 0 ? QFontDatabase::applicationFontFamilies(id_) : QStringList();
}

QStringList CPrivateFonts::Families() const {
  QStringList out;
  for (const CPrivateFont& f : fonts_) out << f.Families();
  return out;
}

int CPrivateFonts::LoadAll(const std::filesystem::path& dataDir) {
  int loaded = 0;
  // Slot i always pairs with kPrivateFontFiles[i]. A failed file counts 0 and leaves its slot
  // unloaded.
  for (size_t i = 0; i < fonts_.size(); ++i) loaded += fonts_[i].Load(dataDir / kPrivateFontFiles[i]) ? 1 : 0;
  return loaded;
}

void CPrivateFonts::RemoveAll() {
  // The i-- > 0 form walks from the last index down to 0 without unsigned wrap-around.
  for (size_t i = fonts_.size(); i-- > 0;) fonts_[i].Remove();
}

}  // namespace shell
