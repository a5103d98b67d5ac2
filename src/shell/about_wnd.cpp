/*
 * About window that builds its version line from a translated prefix and the version string given
 * at construction. ShowVersion runs at InitWindow and again on WM_APPLY_LANGUAGE. It reads the
 * prefix through the hidden "text_test" label when the skin has one, and through the resource
 * manager otherwise.
 */
#include "shell/about_wnd.h"

#include "platform/dui/control.h"
#include "platform/dui/resource_manager.h"
#include "shell/main_messages.h"

#ifndef TALVO_VERSION
#error "TALVO_VERSION must be defined by the build"
#endif

namespace shell {

QString ProgramVersion() { return QStringLiteral(TALVO_VERSION); }

CAboutWnd::CAboutWnd(QString version, bool deleteOnClose)
    : version_(std::move(version)), deleteOnClose_(deleteOnClose) {}

void CAboutWnd::InitWindow() { ShowVersion(); }

QString CAboutWnd::VersionText() const {
  dui::CControlUI* probe = m_pm.FindControl(QStringLiteral("text_test"));
  QString prefix;
  if (probe) {
    // The hidden label resolves the text id in the current language.
    probe->SetResourceText(true);
    probe->SetText(QStringLiteral("software_rev_text"));
    prefix = probe->GetText();
  } else {
    prefix = dui::CResourceManager::GetInstance()->GetText(QStringLiteral("software_rev_text"));
  }
  return prefix + version_;
}

void CAboutWnd::ShowVersion() {
  if (dui::CControlUI* label = m_pm.FindControl(QStringLiteral("software_ver_label"))) {
    // The label shows the composed text literally, not as a resource id.
    label->SetResourceText(false);
    label->SetText(VersionText());
  }
}

void CAboutWnd::Notify(dui::TNotifyUI& msg) {
  if (msg.sType == QLatin1String("click") && msg.pSender) {
    const QString name = msg.pSender->GetName();
    auto is = [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("closebtn")) {
      Close(0);
      return;
    }
    if (HandleCaptionButton(name)) return;
    // The homepage button is consumed and does nothing.
    if (is("homepage_btn")) return;
  }
  WindowImplBase::Notify(msg);
}

dui::LRESULT CAboutWnd::HandleCustomMessage(dui::UINT message, dui::WPARAM wParam, dui::LPARAM, bool& handled) {
  handled = false;
  // Timer 1 is killed on its first tick. handled stays false, so the base class still sees every
  // message.
  if (message == dui::WM_TIMER && wParam == 1) KillTimer(1);
  // The version line is composed here, so the language switch rebuilds it.
  if (message == WM_APPLY_LANGUAGE) ShowVersion();
  return 0;
}

void CAboutWnd::OnFinalMessage(dui::HWND) {
  // Only meant for heap objects created with deleteOnClose; nothing may use the object after this.
  if (deleteOnClose_) delete this;
}

}  // namespace shell
