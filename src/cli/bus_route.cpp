/*
 * Carries out each tool request by sending it as a blocking D-Bus method call to the running
 * program's service on the session bus and unpacking the reply's arguments into the tool's
 * records. Every request method goes through Call, which addresses the fixed bus name, object path
 * and interface, waits up to kCallTimeoutMs and turns each error name into a Status with an exit
 * code. Raw byte replies are passed to DecodeInfo and DecodeMouseDpi, and device kinds travel as
 * their names. ProgramOnBus tells whether the service name is owned, and MakeBusRoute hands out a
 * route.
 */
#include "cli/bus_route.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>

#include <fstream>
#include <sstream>

#include "cli/device_decode.h"
#include "cli/profile_files.h"
#include "config_store/json_file_util.h"
#include "config_store/text_util.h"
#include "platform/ipc/dbus_names.h"
#include "platform/ipc/device_requests.h"

namespace cli {

namespace {

// A profile write may take a while through the receiver.
constexpr int kCallTimeoutMs = 60000;

// Passes the length explicitly, so the view needs no terminating NUL and only its own bytes are
// converted.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Reply arguments are read with QList::value, which gives an invalid QVariant for a missing index;
// that converts to an empty byte array, so callers check the size rather than the argument count.
std::vector<uint8_t> Bytes(const QVariant& v) {
  const QByteArray a = v.toByteArray();
  return std::vector<uint8_t>(a.begin(), a.end());
}

class BusRoute : public CtlRoute {
 public:
  // The device request types are registered here, before any call, so that List can demarshal the
  // ListDevices reply into DeviceListRecords.
  BusRoute() : bus_(QDBusConnection::sessionBus()) { ipc::RegisterDeviceRequestTypes(); }

  // Device numbers start at 1 and count only records whose kind name is known, so a skipped record
  // leaves no gap: records mouse, (unknown), keyboard become rows 1 and 2. ResolveDevice in
  // ctl_app matches a numeric DEVICE against exactly these numbers.
  Status List(std::vector<DeviceRow>* rows) override {
    QDBusMessage reply;
    if (Status s = Call("ListDevices", {}, &reply); !s.ok()) return s;
    rows->clear();
    // A successful reply that carries no argument at all is still treated as a device error.
    if (reply.arguments().isEmpty()) return Status::Fail(kExitDeviceError, "the program's device list was empty");
    ipc::DeviceListRecords records;
    reply.arguments().at(0).value<QDBusArgument>() >> records;
    int index = 0;
    for (const ipc::DeviceListRecord& r : records) {
      const std::optional<Kind> kind = KindFromName(r.kind.toStdString());
      if (!kind) continue;
      DeviceRow row;
      row.index = ++index;
      row.kind = *kind;
      row.vendorId = r.vendor;
      row.productId = r.product;
      row.link = r.link.toStdString();
      row.answering = r.answering;
      row.firmware = r.firmware;
      row.battery = r.battery;
      row.powerState = r.powerState;
      row.onboardProfile = r.onboardProfile;
      row.profileName = r.profile.toStdString();
      rows->push_back(row);
    }
    return Status::Ok();
  }

  // Makes two calls: List supplies the summary row, and DeviceInfo supplies the raw information
  // block. If several rows share the kind, the last one wins; if none matches, info->device keeps
  // whatever it held before.
  Status Info(Kind kind, InfoRecord* info) override {
    std::vector<DeviceRow> rows;
    if (Status s = List(&rows); !s.ok()) return s;
    // The list is fetched here only for the row; its numbering plays no part in this method.
    for (const DeviceRow& r : rows)
      if (r.kind == kind) info->device = r;
    QDBusMessage reply;
    if (Status s = Call("DeviceInfo", {KindArg(kind)}, &reply); !s.ok()) return s;
    DecodeInfo(kind, Bytes(reply.arguments().value(0)), info);
    return Status::Ok();
  }

  // The reply is one byte array: byte 0 is taken as the percent, byte 1 as the power state, and a
  // non-zero byte 3 as a receiver link. Byte 2 is not read. A reply shorter than 4 bytes fails.
  Status Battery(Kind kind, BatteryRecord* battery) override {
    QDBusMessage reply;
    if (Status s = Call("Battery", {KindArg(kind)}, &reply); !s.ok()) return s;
    const std::vector<uint8_t> power = Bytes(reply.arguments().value(0));
    if (power.size() < 4) return Status::Fail(kExitDeviceError, "the program answered no battery reading");
    battery->kind = kind;
    battery->percent = power[0];
    battery->powerState = power[1];
    battery->link = power[3] ? "receiver" : "cable";
    return Status::Ok();
  }

  // Reading and setting share Dpi; stage 0 selects the GetDpi call there.
  Status GetDpi(Kind kind, DpiRecord* dpi) override { return Dpi(kind, 0, 0, dpi); }
  Status SetDpi(Kind kind, int stage, int value, DpiRecord* after) override { return Dpi(kind, stage, value, after); }

  // D-Bus has no optional values, so each option that was not given is sent as -1, and the colour
  // is narrowed to int for the same reason. The reply is not read; only the call's status counts.
  Status Light(Kind kind, const LightRequest& r) override {
    QDBusMessage reply;
    return Call("SetLight",
                {KindArg(kind), r.mode, r.colour ? static_cast<int>(*r.colour) : -1, r.brightness.value_or(-1),
                 r.speed.value_or(-1), r.direction.value_or(-1)},
                &reply);
  }

  // Argument 0 is the name list and argument 1 the selected index; missing arguments give an empty
  // list and index 0.
  Status ProfileList(Kind kind, ProfileListRecord* list) override {
    QDBusMessage reply;
    if (Status s = Call("ListProfiles", {KindArg(kind)}, &reply); !s.ok()) return s;
    list->kind = kind;
    list->names.clear();
    for (const QString& n : reply.arguments().value(0).toStringList()) list->names.push_back(n.toStdString());
    list->selected = reply.arguments().value(1).toInt();
    return Status::Ok();
  }

  Status ProfileSelect(Kind kind, const std::string& name) override {
    QDBusMessage reply;
    return Call("SelectProfile", {KindArg(kind), Q(name)}, &reply);
  }

  // The program returns the document as text. It is parsed and then written again through
  // WriteJsonFile, so the file gets the writer's layout. A text that parses to a null value and a
  // failed write both end in the same "could not write" failure.
  Status ProfileExport(Kind kind, const std::string& name, const std::filesystem::path& file) override {
    QDBusMessage reply;
    if (Status s = Call("ExportProfile", {KindArg(kind), Q(name)}, &reply); !s.ok()) return s;
    const QByteArray text = reply.arguments().value(0).toString().toUtf8();
    const Json::Value doc = config_store::JsonFileUtil::ParseJsonText(std::string_view(text.data(), text.size()));
    if (doc.isNull() || !config_store::JsonFileUtil().WriteJsonFile(doc, file))
      return Status::Fail(kExitDeviceError, "could not write " + file.string());
    return Status::Ok();
  }

  // The file is checked locally before anything is sent, so a bad file never reaches the program.
  // The new profile's title comes from the file name, and the program's reply argument 0 is the
  // name it actually used.
  Status ProfileImport(Kind kind, const std::filesystem::path& file, std::string* added) override {
    if (const std::string why = CheckProfileDocument(file); !why.empty())
      return Status::Fail(kExitDeviceError, file.string() + " is not a profile document (" + why + "); nothing changed");
    const std::string title = config_store::WideToUtf8(config_store::JsonFileUtil().GetFileTitle(file));
    QDBusMessage reply;
    if (Status s = Call("ImportProfile", {KindArg(kind), Q(title), Q(ReadText(file))}, &reply); !s.ok()) return s;
    *added = reply.arguments().value(0).toString().toStdString();
    return Status::Ok();
  }

  // An argument that LooksLikeFile is sent as a document, whole, with its file title as the name;
  // any other argument is sent as a name with an empty document. An empty name is passed through
  // as it stands.
  Status ProfileApply(Kind kind, const std::string& nameOrFile) override {
    std::string name = nameOrFile;
    std::string document;
    if (LooksLikeFile(nameOrFile)) {
      if (const std::string why = CheckProfileDocument(nameOrFile); !why.empty())
        return Status::Fail(kExitDeviceError, nameOrFile + " is not a profile document (" + why + "); nothing was written");
      document = ReadText(nameOrFile);
      name = config_store::WideToUtf8(config_store::JsonFileUtil().GetFileTitle(nameOrFile));
    }
    QDBusMessage reply;
    if (Status s = Call("ApplyProfile", {KindArg(kind), Q(name), Q(document)}, &reply); !s.ok()) return s;
    // The program writes only profiles it lists: a file became a new profile.
    if (!document.empty())
      return Status::Fail(kExitOk, "the program added the file as profile \"" +
                                       reply.arguments().value(0).toString().toStdString() + "\" and selected it");
    return Status::Ok();
  }

 private:
  // Kinds cross the bus as their names, for example the mouse as its KindName string.
  static QVariant KindArg(Kind kind) { return Q(KindName(kind)); }

  // Reads in binary mode, so the file's bytes reach the program without newline translation.
  static std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A stage above 0 sends SetDpi, otherwise GetDpi. Both replies have the same shape, two byte
  // arrays and an int, and DecodeMouseDpi turns them into the stages.
  Status Dpi(Kind kind, int stage, int value, DpiRecord* out) {
    QDBusMessage reply;
    Status s = stage > 0 ? Call("SetDpi", {KindArg(kind), stage, value}, &reply)
                         : Call("GetDpi", {KindArg(kind)}, &reply);
    if (!s.ok()) return s;
    const QList<QVariant> a = reply.arguments();
    if (!DecodeMouseDpi(Bytes(a.value(0)), Bytes(a.value(1)), a.value(2).toInt(), out))
      return Status::Fail(kExitDeviceError, "the program answered no DPI stages");
    return Status::Ok();
  }

  // Turns the program's own error names into exit codes: no device becomes kExitNoDevice, out of
  // range becomes kExitUsage, and failed becomes kExitDeviceError. An unknown-method error becomes
  // a device error that names the request. Any other error becomes a device error carrying the
  // error text, or the error name when the text is empty.
  Status Call(const char* method, const QList<QVariant>& args, QDBusMessage* reply) {
    QDBusMessage call = QDBusMessage::createMethodCall(Q(ipc::kBusName), Q(ipc::kObjectPath),
                                                       Q(ipc::kInterfaceName), QString::fromLatin1(method));
    call.setArguments(args);
    *reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply->type() == QDBusMessage::ReplyMessage) return Status::Ok();
    const std::string name = reply->errorName().toStdString();
    const std::string text = reply->errorMessage().toStdString();
    if (name == ipc::kErrorNoDevice) return Status::Fail(kExitNoDevice, text);
    if (name == ipc::kErrorOutOfRange) return Status::Fail(kExitUsage, text);
    if (name == ipc::kErrorFailed) return Status::Fail(kExitDeviceError, text);
    if (name == "org.freedesktop.DBus.Error.UnknownMethod")
      return Status::Fail(kExitDeviceError, std::string("the running program does not take the request ") + method +
                                                "; update it, or close it so that the tool opens the devices itself");
    return Status::Fail(kExitDeviceError, "the running program did not answer " + std::string(method) + ": " +
                                              (text.empty() ? name : text));
  }

  QDBusConnection bus_;
};

}  // namespace

// No bus connection or no bus interface counts as no program. If the ownership query itself fails,
// QDBusReply::value gives false, which also counts as no program.
BusState ProgramOnBus() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return BusState::kNoProgram;
  return bus.interface()->isServiceRegistered(Q(ipc::kBusName)).value() ? BusState::kProgramRunning
                                                                         : BusState::kNoProgram;
}

std::unique_ptr<CtlRoute> MakeBusRoute() { return std::make_unique<BusRoute>(); }

}  // namespace cli
