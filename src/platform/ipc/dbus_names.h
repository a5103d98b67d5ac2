#pragma once
// Names under which the running program is reachable on the session bus.
// Other programs (a second start, game integrations, the audio-recorder
// companion) depend on these; docs/dbus-interface.md describes them.

#include <string_view>

namespace ipc {

inline constexpr std::string_view kBusName = "org.talvo.QM640";
inline constexpr std::string_view kObjectPath = "/org/talvo/QM640";
// service_object.h repeats this literal in its Q_CLASSINFO (moc needs a
// literal); a test compares the introspected name with this one.
inline constexpr std::string_view kInterfaceName = "org.talvo.QM640";

// Error replies. Bad arguments use the standard InvalidArgs so that every
// D-Bus client library reports them in its usual way.
inline constexpr std::string_view kErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr std::string_view kErrorNotReady = "org.talvo.QM640.Error.NotReady";

// Lock file used for the single-instance guard when there is no session bus.
inline constexpr std::string_view kLockFileName = "talvo-qm640.lock";

}  // namespace ipc
