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
  ProgramMessageHandler* h = owner_.handler_;
  if (!h) sendErrorReply(Q(kErrorNotReady), QStringLiteral("The program window is not ready."));
  return h;
}

void ServiceObject::Refuse(const std::string& reason) {
  sys::DebugOutF("D-Bus: refused from %s: %s", message().service().toUtf8().constData(), reason.c_str());
  sendErrorReply(Q(kErrorInvalidArgs), QString::fromStdString(reason));
}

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

void ServiceObject::QueryDevices(QByteArray& report) {
  ProgramMessageHandler* h = Ready();
  if (!h) return;
  std::vector<DeviceTypeRow> rows = h->OnDeviceQuery();
  auto bytes = BuildDeviceQueryReport(rows);
  report = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void ServiceObject::Game(int event, uint kind, uint value) {
  if (ProgramMessageHandler* h = Ready()) h->OnGameEvent(static_cast<GameEvent>(event), kind, value);
}

void ServiceObject::GameStart(uint kind, uint value) { Game(static_cast<int>(GameEvent::Start), kind, value); }
void ServiceObject::GameEnd(uint kind, uint value) { Game(static_cast<int>(GameEvent::End), kind, value); }
void ServiceObject::GameKill(uint kind, uint value) { Game(static_cast<int>(GameEvent::Kill), kind, value); }
void ServiceObject::GameDeath(uint kind, uint value) { Game(static_cast<int>(GameEvent::Death), kind, value); }

void ServiceObject::AudioLevels(const QList<int>& levels) {
  FrameCheck check = CheckAudioLevelFrame(static_cast<std::size_t>(levels.size()));
  if (check.verdict == FrameVerdict::Refuse) return Refuse(check.reason);
  if (check.verdict == FrameVerdict::Ignore) return;
  ProgramMessageHandler* h = Ready();
  if (!h) return;
  std::array<int32_t, kAudioLevelCount> frame{};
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
  std::copy_n(reinterpret_cast<const uint8_t*>(data.constData()), kAudioBytesUsed, bytes.begin());
  h->OnAudioBytes(bytes);
}

}  // namespace ipc
