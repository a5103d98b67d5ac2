/*
 * Decides at start-up whether this process is the program's only instance, and afterwards relays
 * the program's broadcasts to the bus. TryBecomePrimary first exports the ServiceObject and then
 * asks for the well-known name without queueing. If another owner holds the name, it makes a
 * blocking Show call to that owner. If there is no connected bus or no valid reply, it falls back
 * to the InstanceLock file. The result is cached in decision_. objectRegistered_ gates every
 * outgoing signal, and ownsName_ and objectRegistered_ tell the destructor what to undo.
 */
#include "platform/ipc/program_service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include "platform/ipc/service_object.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/paths.h"

namespace ipc {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

std::string Product() { return std::string(sys::kProductName); }

}  // namespace

// options_ is declared before bus_, so it is already initialised when bus_ reads options_.bus. A
// given connection is copied; otherwise the session bus is used.
ProgramService::ProgramService(ServiceOptions options)
    : options_(std::move(options)),
      bus_(options_.bus ? *options_.bus : QDBusConnection::sessionBus()),
      object_(std::make_unique<ServiceObject>(*this)) {
  // The device list's record type must be known before the object is exported.
  RegisterDeviceRequestTypes();
}

// A process that lost the name, or never had a bus, has both flags false and touches neither. The
// lock_ member closes its descriptor when it is destroyed, which drops the flock.
ProgramService::~ProgramService() {
  if (ownsName_) bus_.interface()->unregisterService(options_.busName);
  if (objectRegistered_) bus_.unregisterObject(Q(kObjectPath));
}

StartDecision ProgramService::TryBecomePrimary() {
  // Later calls return the cached decision without registering anything a second time.
  if (decided_) return decision_;
  decided_ = true;
  StartDecision d;
  QDBusConnection& bus = bus_;

  if (bus.isConnected()) {
    // The object goes up before the name, so that a call arriving the moment
    // the name is ours finds it.
    objectRegistered_ = bus.registerObject(
        Q(kObjectPath), object_.get(),
        QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals);
    // Registration failure is only logged and the name is still requested, so owning the name
    // alone decides that this process is primary.
    if (!objectRegistered_) sys::DebugInternalBug("D-Bus: cannot register the service object");

    // DontQueueService makes a busy name come back at once as not registered instead of waiting in
    // line. DontAllowReplacement keeps a later start from taking the name over.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        options_.busName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
      ownsName_ = true;
      d.primary = true;
      d.viaBus = true;
      sys::DebugOutF("D-Bus: owning %s", options_.busName.toUtf8().constData());
      decision_ = d;
      return d;
    }
    // A process that did not get the name withdraws the object, so its Broadcast and Send calls
    // become no-ops.
    if (objectRegistered_) {
      bus.unregisterObject(Q(kObjectPath));
      objectRegistered_ = false;
    }
    if (reply.isValid()) {
      // Another instance owns the name: ask it to come to the front.
      d.primary = false;
      d.viaBus = true;
      QDBusMessage call = QDBusMessage::createMethodCall(options_.busName, Q(kObjectPath), Q(kInterfaceName),
                                                         QStringLiteral("Show"));
      // Blocks for at most showTimeoutMs (3000 ms by default). An error reply or a timeout leaves
      // runningCopyShown false. The running copy answers even before its window exists, because
      // its Show only queues the request then.
      QDBusMessage answer = bus.call(call, QDBus::Block, options_.showTimeoutMs);
      d.runningCopyShown = answer.type() == QDBusMessage::ReplyMessage;
      if (d.runningCopyShown) {
        d.message = Product() + " is already running; its window was brought to the front.";
      } else {
        sys::DebugOutF("D-Bus: Show on the running copy failed: %s",
                       answer.errorMessage().toUtf8().constData());
        d.message = Product() + " is already running, but it did not answer the request to show its window.";
      }
      decision_ = d;
      return d;
    }
    // The bus refused to talk about the name (policy, broken bus): behave as
    // if there were none.
    sys::DebugOutF("D-Bus: cannot request %s: %s", options_.busName.toUtf8().constData(),
                   reply.error().message().toUtf8().constData());
  }

  // Reached when the bus is not connected or the name request got no valid reply.
  TakeLockFile(d);
  decision_ = d;
  return d;
}

// Returns true when this process goes on as primary. Unavailable also returns true, so a broken
// lock never blocks the start.
bool ProgramService::TakeLockFile(StartDecision& d) {
  std::filesystem::path file = options_.lockFile.empty() ? DefaultLockFilePath() : options_.lockFile;
  d.viaBus = false;
  switch (lock_.Acquire(file)) {
    case InstanceLock::Result::Acquired:
      d.primary = true;
      sys::DebugOutF("no session bus: single instance through %s", file.c_str());
      return true;
    case InstanceLock::Result::HeldByOther: {
      d.primary = false;
      long pid = InstanceLock::ReadHolderPid(file);
      // If ReadHolderPid returns 4242, the message reads "... is already running (process 4242);
      // without a session bus ...". If it returns 0 (file unreadable or empty), the parenthesis is
      // left out.
      d.message = Product() + " is already running" + (pid > 0 ? " (process " + std::to_string(pid) + ")" : "") +
                  "; without a session bus it cannot be asked to show its window.";
      return false;
    }
    case InstanceLock::Result::Unavailable:
      // Refusing to start would be worse than risking a second copy.
      sys::DebugOutF("single-instance lock unavailable, starting anyway: %s", lock_.Error().c_str());
      d.primary = true;
      return true;
  }
  // Reached only for a value outside the three enumerators.
  return true;
}

void ProgramService::SetHandler(ProgramMessageHandler* handler) {
  handler_ = handler;
  // The flag is cleared before the call, so a queued show is delivered exactly once. Passing
  // nullptr keeps any pending show for the next handler.
  if (handler_ && pendingShow_) {
    pendingShow_ = false;
    handler_->OnShowRequest();
  }
}

void ProgramService::BroadcastLightState(bool on) {
  if (objectRegistered_) emit object_->LightState(on);
}

void ProgramService::SendCompanionStyle(uint8_t red, uint8_t green, uint8_t blue) {
  if (!objectRegistered_) return;
  CompanionStyle s = MakeCompanionStyle(red, green, blue);
  emit object_->CompanionStyle(s.red, s.green, s.blue);
}

void ProgramService::SendCompanionLevel(CompanionCode channel, uint32_t level) {
  if (!objectRegistered_) return;
  // Only the three level codes pass. Any other code is logged as an internal bug and nothing is
  // emitted.
  if (channel != CompanionCode::RedLevel && channel != CompanionCode::GreenLevel &&
      channel != CompanionCode::BlueLevel) {
    sys::DebugInternalBug("SendCompanionLevel: not a level code");
    return;
  }
  emit object_->CompanionCommand(static_cast<uint32_t>(channel), level);
}

void ProgramService::StopCompanion() {
  if (!objectRegistered_) return;
  for (CompanionCode c : {CompanionCode::ShutdownA, CompanionCode::ShutdownB, CompanionCode::ShutdownC})
    emit object_->CompanionCommand(static_cast<uint32_t>(c), 0);
  // Messages leave the connection in order: once the bus has answered a call
  // sent after the signals, the signals are out even if the process ends now.
  QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                     QStringLiteral("/org/freedesktop/DBus"),
                                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
  // The GetId reply is discarded; it only serves as the ordering barrier. The 1000 ms cap bounds
  // the wait when the bus is slow.
  bus_.call(ping, QDBus::Block, 1000);
}

}  // namespace ipc
