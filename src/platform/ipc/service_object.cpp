/*
 * Implements the exported D-Bus object. Each slot checks its arguments, reaches the owning
 * ProgramService's handlers through friend access, and either forwards the call or answers with an
 * error through QDBusContext::sendErrorReply. Player, companion and installer calls go through
 * Ready() to ProgramMessageHandler. Device calls go through DeviceReady(), which also requires the
 * main handler, and Answer() turns each RequestResult into success or a typed error. After an
 * error reply, Qt ignores the slot's return value and out-arguments, so the empty early returns
 * never reach the caller.
 */
#include "platform/ipc/service_object.h"

#include <algorithm>
#include <array>

#include <QDBusMessage>

#include "platform/ipc/companion_frames.h"
#include "platform/ipc/dbus_names.h"
#include "platform/ipc/device_query_report.h"
#include "platform/ipc/program_service.h"
#include "platform/sys/debug_output.h"

namespace ipc {
namespace {
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

ServiceObject::ServiceObject(ProgramService& owner) : owner_(owner) {}

ProgramMessageHandler* ServiceObject::Ready() {
  // The handler is read on every call, so after SetHandler(nullptr) the next call already gets
  // NotReady.
  ProgramMessageHandler* h = owner_.handler_;
  if (!h) sendErrorReply(Q(kErrorNotReady), QStringLiteral("The program window is not ready."));
  return h;
}

void ServiceObject::Refuse(const std::string& reason) {
  // message() names the caller's bus connection. It is valid only inside a slot invoked over
  // D-Bus, which is the only way these slots run.
  sys::DebugOutF("D-Bus: refused from %s: %s", message().service().toUtf8().constData(), reason.c_str());
  sendErrorReply(Q(kErrorInvalidArgs), QString::fromStdString(reason));
}

// Show never sends an error, so the caller always gets a normal reply. This is what lets a second
// start report the window as shown while it is still being built. Several early Shows collapse
// into one pending flag.
void ServiceObject::Show() {
  sys::DebugOutF("D-Bus: Show from %s", message().service().toUtf8().constData());
  if (ProgramMessageHandler* h = owner_.handler_) {
    h->OnShowRequest();
  } else {
    // The window is still being built; it gets the request once it listens.
    owner_.pendingShow_ = true;
  }
}

void ServiceObject::SetLightControl(bool on) {
  if (ProgramMessageHandler* h = Ready()) h->OnLightControl(on);
}

// report is an out-argument, so it becomes the reply body. If the handler is not ready, it stays
// empty behind the NotReady error.
void ServiceObject::QueryDevices(QByteArray& report) {
  ProgramMessageHandler* h = Ready();
  if (!h) return;
  std::vector<DeviceTypeRow> rows = h->OnDeviceQuery();
  auto bytes = BuildDeviceQueryReport(rows);
  report = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void ServiceObject::Game(int event, uint kind, uint value) {
  // The int comes only from the four wrappers below, so the cast always yields a valid GameEvent.
  if (ProgramMessageHandler* h = Ready()) h->OnGameEvent(static_cast<GameEvent>(event), kind, value);
}

void ServiceObject::GameStart(uint kind, uint value) { Game(static_cast<int>(GameEvent::Start), kind, value); }
void ServiceObject::GameEnd(uint kind, uint value) { Game(static_cast<int>(GameEvent::End), kind, value); }
void ServiceObject::GameKill(uint kind, uint value) { Game(static_cast<int>(GameEvent::Kill), kind, value); }
void ServiceObject::GameDeath(uint kind, uint value) { Game(static_cast<int>(GameEvent::Death), kind, value); }

void ServiceObject::AudioLevels(const QList<int>& levels) {
  // The verdict depends on the length alone and is taken before readiness, so a malformed frame is
  // refused even while the window is not ready. Ignore returns a plain empty reply.
  FrameCheck check = CheckAudioLevelFrame(static_cast<std::size_t>(levels.size()));
  if (check.verdict == FrameVerdict::Refuse) return Refuse(check.reason);
  if (check.verdict == FrameVerdict::Ignore) return;
  ProgramMessageHandler* h = Ready();
  if (!h) return;
  std::array<int32_t, kAudioLevelCount> frame{};
  // copy_n reads exactly 500 values, which stays in bounds only because the check passed this
  // length.
  std::copy_n(levels.cbegin(), kAudioLevelCount, frame.begin());
  h->OnAudioLevels(AudioLevelSpan(frame));
}

void ServiceObject::AudioBytes(const QByteArray& data) {
  FrameCheck check = CheckAudioByteFrame(static_cast<std::size_t>(data.size()));
  if (check.verdict == FrameVerdict::Refuse) return Refuse(check.reason);
  if (check.verdict == FrameVerdict::Ignore) return;
  ProgramMessageHandler* h = Ready();
  if (!h) return;
  ipc::AudioBytes bytes{};
  // Only the first six bytes go on; the rest of a frame of up to 24 bytes is dropped.
  std::copy_n(reinterpret_cast<const uint8_t*>(data.constData()), kAudioBytesUsed, bytes.begin());
  h->OnAudioBytes(bytes);
}

void ServiceObject::OpenUpdates() {
  if (ProgramMessageHandler* h = Ready()) h->OnOpenUpdates();
}

void ServiceObject::InstallerReport(uint code, int value) {
  // A code of 0 or 5 is refused before Ready, so it is reported as invalid arguments even when no
  // handler is set.
  if (code < kInstallerFinished || code > kInstallerProgress) {
    return Refuse("installer report code " + std::to_string(code) + " is not one of 1 to 4");
  }
  // Only progress values are clamped: code 4 with 150 becomes 100, and with -5 becomes 0. Codes 1
  // to 3 pass their value unchanged.
  if (code == kInstallerProgress) value = std::clamp(value, 0, 100);
  if (ProgramMessageHandler* h = Ready()) h->OnInstallerReport(code, value);
}

// ---- device requests ----------------------------------------------------------------

namespace {

// Compared exactly after UTF-8 conversion, so "Mouse" is refused.
constexpr std::array<std::string_view, 4> kKinds = {"mouse", "keyboard", "pad", "headset"};
// Profile documents are small; anything larger is not one.
constexpr qsizetype kMaxDocumentBytes = 4 * 1024 * 1024;

QByteArray ToBytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

}  // namespace

// The kind is checked before readiness, so an unknown kind is reported as invalid arguments even
// while the window is not ready.
DeviceRequestHandler* ServiceObject::DeviceReady(const QString& kind) {
  const std::string k = kind.toStdString();
  if (std::find(kKinds.begin(), kKinds.end(), k) == kKinds.end()) {
    Refuse("unknown device kind \"" + k + "\": mouse, keyboard, pad or headset");
    return nullptr;
  }
  DeviceRequestHandler* h = owner_.deviceHandler_;
  if (!h || !owner_.handler_) {
    sendErrorReply(Q(kErrorNotReady), QStringLiteral("The program window is not ready."));
    return nullptr;
  }
  return h;
}

// Each failure code sends its own error name with the handler's message. The caller then returns
// its empty value, which Qt discards.
bool ServiceObject::Answer(const RequestResult& result) {
  switch (result.code) {
    case RequestResult::kDone: return true;
    case RequestResult::kNoDevice: sendErrorReply(Q(kErrorNoDevice), QString::fromStdString(result.message)); break;
    case RequestResult::kOutOfRange:
      sendErrorReply(Q(kErrorOutOfRange), QString::fromStdString(result.message));
      break;
    case RequestResult::kFailed: sendErrorReply(Q(kErrorFailed), QString::fromStdString(result.message)); break;
  }
  return false;
}

// Takes no kind, so readiness is checked here directly instead of through DeviceReady.
DeviceListRecords ServiceObject::ListDevices() {
  DeviceListRecords out;
  DeviceRequestHandler* h = owner_.deviceHandler_;
  if (!h || !owner_.handler_) {
    sendErrorReply(Q(kErrorNotReady), QStringLiteral("The program window is not ready."));
    return out;
  }
  for (const DeviceListRecord& r : h->ListDevices()) out.append(r);
  return out;
}

QByteArray ServiceObject::DeviceInfo(const QString& kind) {
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::vector<uint8_t> block;
  if (!Answer(h->DeviceInfo(kind.toStdString(), &block))) return {};
  return ToBytes(block);
}

QByteArray ServiceObject::Battery(const QString& kind) {
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::vector<uint8_t> power;
  if (!Answer(h->Battery(kind.toStdString(), &power))) return {};
  return ToBytes(power);
}

// Differs from SetDpi only in passing stage 0 and dpi 0. The handler's Dpi sees exactly what
// SetDpi(kind, 0, 0) would pass.
QByteArray ServiceObject::GetDpi(const QString& kind, QByteArray& settings, int& profile) {
  return SetDpi(kind, 0, 0, settings, profile);
}

QByteArray ServiceObject::SetDpi(const QString& kind, int stage, int dpi, QByteArray& settings, int& profile) {
  // Set before any check, so every return path leaves profile at a defined value. Likewise
  // settings is written only on success.
  profile = 0;
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  // Checked after the kind, so an unknown kind wins over a bad stage. For example, stage -1
  // answers "stage -1 is not a stage number".
  if (stage < 0) {
    Refuse("stage " + std::to_string(stage) + " is not a stage number");
    return {};
  }
  std::vector<uint8_t> info, block;
  if (!Answer(h->Dpi(kind.toStdString(), stage, dpi, &info, &block, &profile))) return {};
  settings = ToBytes(block);
  return ToBytes(info);
}

void ServiceObject::SetLight(const QString& kind, int mode, int colour, int brightness, int speed, int direction) {
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return;
  Answer(h->Light(kind.toStdString(), mode, colour, brightness, speed, direction));
}

QStringList ServiceObject::ListProfiles(const QString& kind, int& selected) {
  // Stays -1 on every error path, and whenever the handler leaves it unchanged.
  selected = -1;
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::vector<std::string> names;
  if (!Answer(h->Profiles(kind.toStdString(), &names, &selected))) return {};
  QStringList out;
  for (const std::string& n : names) out.append(QString::fromStdString(n));
  return out;
}

void ServiceObject::SelectProfile(const QString& kind, const QString& name) {
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return;
  Answer(h->SelectProfile(kind.toStdString(), name.toStdString()));
}

QString ServiceObject::ExportProfile(const QString& kind, const QString& name) {
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::string document;
  if (!Answer(h->ExportProfile(kind.toStdString(), name.toStdString(), &document))) return {};
  return QString::fromStdString(document);
}

QString ServiceObject::ImportProfile(const QString& kind, const QString& title, const QString& document) {
  // QString::size counts UTF-16 code units, so the limit is 4 Mi characters rather than bytes. The
  // size is checked before the kind and readiness.
  if (document.size() > kMaxDocumentBytes) {
    Refuse("the document is larger than a profile document can be");
    return {};
  }
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::string added;
  if (!Answer(h->ImportProfile(kind.toStdString(), title.toStdString(), document.toStdString(), &added))) return {};
  return QString::fromStdString(added);
}

QString ServiceObject::ApplyProfile(const QString& kind, const QString& name, const QString& document) {
  // Same size limit and order of checks as ImportProfile.
  if (document.size() > kMaxDocumentBytes) {
    Refuse("the document is larger than a profile document can be");
    return {};
  }
  DeviceRequestHandler* h = DeviceReady(kind);
  if (!h) return {};
  std::string applied;
  if (!Answer(h->ApplyProfile(kind.toStdString(), name.toStdString(), document.toStdString(), &applied))) return {};
  return QString::fromStdString(applied);
}

}  // namespace ipc
