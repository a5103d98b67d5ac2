// The program's D-Bus interface, called over a real bus from a second
// connection: every method reaches the handler with its arguments, bad frames
// are refused with an error, and the signals carry what the program sends.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QXmlStreamReader>

#include <map>
#include <memory>

#include "ipc_test_support.h"
#include "platform/ipc/dbus_names.h"
#include "platform/ipc/device_query_report.h"
#include "platform/ipc/device_requests.h"
#include "platform/ipc/program_service.h"

namespace talvo::test {
namespace {

// Wraps the number as unsigned so it is sent as D-Bus type u; a plain int literal would go out as
// i and match no method signature.
QVariant U(uint v) { return QVariant::fromValue(v); }
// Builds count consecutive ints starting at first, sent as ai; for example, Levels(500, -250)
// gives -250 through 249.
QVariant Levels(int count, int first = 0) {
  QList<int> l;
  for (int i = 0; i < count; ++i) l.append(first + i);
  return QVariant::fromValue(l);
}
// Each value is stored as a single byte through a char cast, so 250 and 255 arrive as those byte
// values.
QVariant Bytes(std::initializer_list<int> b) {
  QByteArray a;
  for (int v : b) a.append(static_cast<char>(v));
  return a;
}
// Every byte is 7; only the length matters to the cases that use this.
QVariant ByteCount(int n) { return QByteArray(n, '\x07'); }

class ServiceTest : public ::testing::Test {
 protected:
  // The service is built on its own connection and must win the well-known name here, which works
  // only because the previous test's TearDown has already destroyed its service.
  void SetUp() override {
    // The counter gives every test new connection names, so no test reuses a connection that an
    // earlier test opened under the same name.
    static int n = 0;
    ++n;
    svcName_ = QStringLiteral("svc%1").arg(n);
    clientName_ = QStringLiteral("client%1").arg(n);
    svcBus_ = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(svcName_));
    client_ = std::make_unique<QDBusConnection>(PrivateBusEnvironment::Bus().Connect(clientName_));
    ASSERT_TRUE(svcBus_->isConnected());
    service_ = std::make_unique<ipc::ProgramService>(OnBus(*svcBus_));
    ipc::StartDecision d = service_->TryBecomePrimary();
    ASSERT_TRUE(d.primary);
    ASSERT_TRUE(d.viaBus);
    ASSERT_TRUE(service_->OwnsBusName());
  }
  // The service goes first, while its connection is still open, and then both named connections
  // are dropped from Qt's connection registry.
  void TearDown() override {
    service_.reset();
    svcBus_.reset();
    client_.reset();
    QDBusConnection::disconnectFromBus(svcName_);
    QDBusConnection::disconnectFromBus(clientName_);
  }

  // Calls the service's method from the client connection and returns either its reply or its
  // error message.
  QDBusMessage Call(const QString& method, const QVariantList& args = {}) {
    return CallService(*client_, method, args);
  }

  QString svcName_, clientName_;
  std::unique_ptr<QDBusConnection> svcBus_, client_;
  std::unique_ptr<ipc::ProgramService> service_;
  // SetUp never installs this handler; each test decides when the service gets one, and the
  // not-ready test depends on that.
  RecordingHandler handler_;
};

struct MethodCase {
  const char* method;
  QVariantList args;
  const char* expected;  // what the handler records
};

// Each method must arrive exactly as sent: 0x04030201 is recorded as 67305985, and the largest
// uint, 4294967295, passes through unchanged.
TEST_F(ServiceTest, EveryMethodReachesTheHandlerWithItsArguments) {
  service_->SetHandler(&handler_);
  const MethodCase cases[] = {
      {"Show", {}, "Show"},
      {"SetLightControl", {true}, "Light 1"},
      {"SetLightControl", {false}, "Light 0"},
      {"GameStart", {U(0), U(0x04030201)}, "Game_Start 0 67305985"},
      {"GameEnd", {U(1), U(7)}, "Game_End 1 7"},
      {"GameKill", {U(2), U(12)}, "Game_Kill 2 12"},
      {"GameDeath", {U(9), U(4294967295u)}, "Game_Death 9 4294967295"},
      {"AudioLevels", {Levels(500, -250)}, "Levels 500"},
      {"AudioBytes", {Bytes({1, 2, 3, 250, 0, 255})}, "Bytes 1 2 3 250 0 255"},
      // A full 24-byte frame: only the first six bytes are used.
      {"AudioBytes", {Bytes({9, 8, 7, 6, 5, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3})},
       "Bytes 9 8 7 6 5 4"},
      {"OpenUpdates", {}, "OpenUpdates"},
      {"InstallerReport", {U(1), 0}, "Installer 1 0"},
      {"InstallerReport", {U(2), -5}, "Installer 2 -5"},
      {"InstallerReport", {U(3), 7}, "Installer 3 7"},
      // Progress is a percentage: clamped to 0-100.
      {"InstallerReport", {U(4), 42}, "Installer 4 42"},
      {"InstallerReport", {U(4), 250}, "Installer 4 100"},
      {"InstallerReport", {U(4), -1}, "Installer 4 0"},
  };
  // Clearing the record before each case means every call must produce exactly one handler entry,
  // no more and no fewer.
  for (const MethodCase& c : cases) {
    SCOPED_TRACE(c.method);
    handler_.calls.clear();
    QDBusMessage reply = Call(QString::fromLatin1(c.method), c.args);
    // The error text is printed so that a refused case shows why it was refused.
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(handler_.calls, std::vector<std::string>{c.expected});
  }
  // lastLevels keeps the last audio-level frame, -250 through 249: index 250 holds 0 and index 499
  // holds 249.
  ASSERT_EQ(handler_.lastLevels.size(), 500u);
  EXPECT_EQ(handler_.lastLevels.front(), -250);
  EXPECT_EQ(handler_.lastLevels[250], 0);
  EXPECT_EQ(handler_.lastLevels.back(), 249);
}

// The handler's two rows must come back as a single byte-array argument of exactly 1024 bytes.
TEST_F(ServiceTest, QueryDevicesAnswersTheDeviceTypeReport) {
  handler_.rows = {{0x320F, 0x222E, 2}, {0, 0, 1}};
  service_->SetHandler(&handler_);
  QDBusMessage reply = Call(QStringLiteral("QueryDevices"));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(handler_.calls, std::vector<std::string>{"Query"});
  ASSERT_EQ(reply.signature(), QStringLiteral("ay"));
  QByteArray got = reply.arguments().at(0).toByteArray();
  ASSERT_EQ(got.size(), 1024);
  // Row values are little-endian 32-bit numbers: 0x320F appears as 0x0F, 0x32, 0, 0. The row count
  // sits at byte 16, and the 12-byte rows start at byte 20.
  const uint8_t head[] = {
      2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0,  // format header
      2, 0, 0, 0,                                      // two rows
      0x0F, 0x32, 0, 0, 0x2E, 0x22, 0, 0, 2, 0, 0, 0,  // mouse 320F:222E family 2
      0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,              // keyboard 0:0 family 1
  };
  for (size_t i = 0; i < sizeof head; ++i) ASSERT_EQ(static_cast<uint8_t>(got[i]), head[i]) << "byte " << i;
  // Everything after the second row must be zero padding.
  for (qsizetype i = sizeof head; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "byte " << i;
}

// 100 rows are offered but only 83 fit, and the count byte reports 83 rather than 100.
TEST(DeviceQueryReport, RowsBeyondTheBlockAreLeftOutAndCounted) {
  std::vector<ipc::DeviceTypeRow> rows(100, ipc::DeviceTypeRow{1, 2, 3});
  auto r = ipc::BuildDeviceQueryReport(rows);
  EXPECT_EQ(ipc::kDeviceQueryMaxRows, 83u);
  EXPECT_EQ(r[16], 83);  // count
  // The last row ends at byte 20 + 83 * 12 = 1016; the rest stays zero.
  EXPECT_EQ(r[1004], 1);
  // The last kept row starts at 20 + 82 * 12 = 1004 with value 1, and its third value sits 8 bytes
  // later at 1012.
  EXPECT_EQ(r[1012], 3);
  // All zeros from 1016 on shows that none of the 17 extra rows were written.
  for (size_t i = 1016; i < r.size(); ++i) EXPECT_EQ(r[i], 0) << i;
}

struct BadCase {
  const char* method;
  QVariantList args;
  const char* error;
};

// A frame of the wrong length is refused by the service with InvalidArgs, while an argument of the
// wrong D-Bus type matches no method and gets UnknownMethod.
TEST_F(ServiceTest, BadFramesAreRefusedWithAnErrorAndNothingIsDelivered) {
  service_->SetHandler(&handler_);
  const BadCase cases[] = {
      {"AudioLevels", {Levels(499)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioLevels", {Levels(501)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioLevels", {Levels(20000)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioLevels", {Levels(1)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioBytes", {ByteCount(5)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioBytes", {ByteCount(25)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"AudioBytes", {ByteCount(65536)}, "org.freedesktop.DBus.Error.InvalidArgs"},
      // Wrong types never reach the program.
      {"AudioLevels", {ByteCount(2000)}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"AudioBytes", {Levels(6)}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"GameStart", {QStringLiteral("x"), QStringLiteral("y")}, "org.freedesktop.DBus.Error.UnknownMethod"},
      {"SetLightControl", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
      // Installer reports other than 1 to 4 mean nothing to the settings window.
      {"InstallerReport", {U(0), 0}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"InstallerReport", {U(5), 50}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"InstallerReport", {U(4294967295u), 1}, "org.freedesktop.DBus.Error.InvalidArgs"},
      {"InstallerReport", {QStringLiteral("1"), 1}, "org.freedesktop.DBus.Error.UnknownMethod"},
  };
  // The row number tells apart the many cases that share a method name.
  int row = 0;
  for (const BadCase& c : cases) {
    SCOPED_TRACE("row " + std::to_string(row++) + " " + c.method);
    QDBusMessage reply = Call(QString::fromLatin1(c.method), c.args);
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName().toStdString(), c.error) << reply.errorMessage().toStdString();
  }
  // No refused call may reach the handler, not even in part.
  EXPECT_TRUE(handler_.calls.empty());
  // The service is still there.
  EXPECT_EQ(Call(QStringLiteral("Show")).type(), QDBusMessage::ReplyMessage);
  // The service goes on answering after the refusals.
  EXPECT_EQ(handler_.calls, std::vector<std::string>{"Show"});
}

TEST_F(ServiceTest, RefusalSaysWhatWasExpected) {
  service_->SetHandler(&handler_);
  QDBusMessage reply = Call(QStringLiteral("AudioLevels"), {Levels(501)});
  // The refusal text names both the expected count and the count received.
  EXPECT_EQ(reply.errorMessage(), QStringLiteral("an audio-level frame holds exactly 500 levels, got 501"));
}

// Frames of length zero get a normal reply and no handler call, whereas lengths such as 1 or 5 are
// refused.
TEST_F(ServiceTest, EmptyCompanionFramesAreIgnoredQuietly) {
  service_->SetHandler(&handler_);
  EXPECT_EQ(Call(QStringLiteral("AudioLevels"), {Levels(0)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("AudioBytes"), {ByteCount(0)}).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(handler_.calls.empty());
}

// No handler is installed yet, so every call except Show gets the NotReady error.
TEST_F(ServiceTest, BeforeTheWindowListensShowWaitsAndOtherCallsAreNotReady) {
  QDBusMessage game = Call(QStringLiteral("GameStart"), {U(1), U(3)});
  ASSERT_EQ(game.type(), QDBusMessage::ErrorMessage);
  EXPECT_EQ(game.errorName(), QStringLiteral("org.talvo.QM640.Error.NotReady"));
  EXPECT_EQ(Call(QStringLiteral("QueryDevices")).errorName(), QStringLiteral("org.talvo.QM640.Error.NotReady"));
  EXPECT_EQ(Call(QStringLiteral("AudioLevels"), {Levels(500)}).errorName(),
            QStringLiteral("org.talvo.QM640.Error.NotReady"));

  // Show is answered at once even without a handler, and it is held back instead of being refused.
  EXPECT_EQ(Call(QStringLiteral("Show")).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(Call(QStringLiteral("Show")).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(handler_.calls.empty());
  // Installing the handler delivers the Show that was held back; the two requests turn into a
  // single call.
  service_->SetHandler(&handler_);
  EXPECT_EQ(handler_.calls, std::vector<std::string>{"Show"});  // once, not per request

  service_->SetHandler(nullptr);  // shutting down
  EXPECT_EQ(Call(QStringLiteral("SetLightControl"), {true}).errorName(),
            QStringLiteral("org.talvo.QM640.Error.NotReady"));
  // The count is still one, so the SetLightControl made after the handler was removed was not
  // delivered.
  EXPECT_EQ(handler_.calls.size(), 1u);
}

// The listener is on the client connection, so each signal the service emits has to cross the bus.
TEST_F(ServiceTest, SignalsCarryLightStateAndCompanionMessages) {
  SignalListener listener;
  ASSERT_TRUE(listener.Listen(*client_, QStringLiteral("org.talvo.QM640")));
  service_->BroadcastLightState(true);
  service_->BroadcastLightState(false);
  service_->SendCompanionStyle(5, 0, 9);  // green 0 reaches the companion as 1
  service_->SendCompanionStyle(1, 2, 3);
  service_->SendCompanionLevel(ipc::CompanionCode::RedLevel, 4);
  service_->SendCompanionLevel(ipc::CompanionCode::BlueLevel, 9);
  service_->SendCompanionLevel(ipc::CompanionCode::ShutdownA, 1);  // not a level: not sent
  service_->StopCompanion();
  const std::vector<std::string> expected = {
      "LightState true",      "LightState false",     "CompanionStyle 5 1 9", "CompanionStyle 1 2 3",
      "CompanionCommand 6 4", "CompanionCommand 8 9", "CompanionCommand 2 0", "CompanionCommand 4 0",
      "CompanionCommand 5 0",
  };
  // Waits for at least as many signals as expected before comparing.
  ASSERT_TRUE(WaitUntil([&] { return listener.received.size() >= expected.size(); }));
  // A predicate that never holds makes this wait run out its whole time, which gives any extra
  // signal a chance to arrive before the exact comparison.
  WaitUntil([] { return false; }, 100);  // nothing more should come
  EXPECT_EQ(listener.received, expected);
}

// The helper runs in its own process and uses the default session bus that Start exported, so its
// signals reach the listener on the private bus.
TEST_F(ServiceTest, CompanionStopLeavesTheProcessBeforeItEnds) {
  // A separate process that becomes primary, stops the companion and exits
  // at once: the three codes still arrive.
  service_.reset();  // free the name for the helper
  SignalListener listener;
  ASSERT_TRUE(listener.Listen(*client_, QStringLiteral("org.talvo.QM640")));
  HelperResult r = RunHelper({QStringLiteral("stop-companion")});
  ASSERT_EQ(r.exitCode, 0);
  // The helper confirms that it won the name through the bus before stopping the companion.
  ASSERT_EQ(r.out.trimmed(), QStringLiteral("PRIMARY bus"));
  const std::vector<std::string> expected = {"CompanionCommand 2 0", "CompanionCommand 4 0",
                                             "CompanionCommand 5 0"};
  ASSERT_TRUE(WaitUntil([&] { return listener.received.size() >= expected.size(); }));
  EXPECT_EQ(listener.received, expected);
}

// Method and signal signatures as introspection shows them; this is what
// docs/dbus-interface.md promises to other programs.
TEST_F(ServiceTest, IntrospectionMatchesTheDocumentedInterface) {
  // Uses the standard introspection interface on the service's object instead of the program's own
  // interface.
  QDBusMessage reply = CallService(*client_, QStringLiteral("Introspect"), {}, QStringLiteral("org.talvo.QM640"),
                                   QStringLiteral("org.freedesktop.DBus.Introspectable"));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  QXmlStreamReader xml(reply.arguments().at(0).toString());
  std::map<std::string, std::string> members;  // "method Name" -> "in:..;out:.."
  std::string current, in, out;
  // Only members inside the program's own interface are collected; the standard interfaces in the
  // same XML are skipped.
  bool inOurInterface = false;
  while (!xml.atEnd()) {
    xml.readNext();
    // Each interface element sets the flag again, so leaving the program's interface stops
    // collection.
    if (xml.isStartElement() && xml.name() == QStringLiteral("interface"))
      inOurInterface = xml.attributes().value("name") == QString::fromUtf8(ipc::kInterfaceName.data());
    if (!inOurInterface) continue;
    // A new method or signal starts with empty argument lists.
    if (xml.isStartElement() && (xml.name() == QStringLiteral("method") || xml.name() == QStringLiteral("signal"))) {
      current = xml.name().toString().toStdString() + " " + xml.attributes().value("name").toString().toStdString();
      in.clear();
      out.clear();
    } else if (xml.isStartElement() && xml.name() == QStringLiteral("arg")) {
      // Each argument is added as "name:type "; an argument without a name gives a leading colon,
      // as in ":ay ".
      std::string arg = xml.attributes().value("name").toString().toStdString() + ":" +
                        xml.attributes().value("type").toString().toStdString() + " ";
      // Signal arguments are all outgoing; list them like method inputs.
      bool isOut = xml.attributes().value("direction") == QStringLiteral("out") && current.starts_with("method");
      (isOut ? out : in) += arg;
    } else if (xml.isEndElement() && (xml.name() == QStringLiteral("method") || xml.name() == QStringLiteral("signal"))) {
      // Stores in + "-> " + out; for example, GetDpi becomes "kind:s -> :ay settings:ay profile:i
      // ".
      members[current] = in + "-> " + out;
    }
  }
  // A broken XML document would otherwise look like an interface with missing members.
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  const std::map<std::string, std::string> expected = {
      {"method Show", "-> "},
      {"method SetLightControl", "on:b -> "},
      {"method QueryDevices", "-> report:ay "},
      {"method GameStart", "kind:u value:u -> "},
      {"method GameEnd", "kind:u value:u -> "},
      {"method GameKill", "kind:u value:u -> "},
      {"method GameDeath", "kind:u value:u -> "},
      {"method AudioLevels", "levels:ai -> "},
      {"method AudioBytes", "data:ay -> "},
      {"method OpenUpdates", "-> "},
      {"method InstallerReport", "code:u value:i -> "},
      {"signal LightState", "on:b -> "},
      {"signal CompanionCommand", "code:u value:u -> "},
      {"signal CompanionStyle", "red:u green:u blue:u -> "},
      // The device requests of the command-line tool.
      {"method ListDevices", "-> :a(sqqsbiiiis) "},
      {"method DeviceInfo", "kind:s -> :ay "},
      {"method Battery", "kind:s -> :ay "},
      {"method GetDpi", "kind:s -> :ay settings:ay profile:i "},
      {"method SetDpi", "kind:s stage:i dpi:i -> :ay settings:ay profile:i "},
      {"method SetLight", "kind:s mode:i colour:i brightness:i speed:i direction:i -> "},
      {"method ListProfiles", "kind:s -> :as selected:i "},
      {"method SelectProfile", "kind:s name:s -> "},
      {"method ExportProfile", "kind:s name:s -> :s "},
      {"method ImportProfile", "kind:s title:s document:s -> :s "},
      {"method ApplyProfile", "kind:s name:s document:s -> :s "},
  };
  // The whole map is compared, so any added, removed or changed member fails the test.
  EXPECT_EQ(members, expected);
}

// A device handler that answers with fixed bytes and records the kinds asked.
class FixedDeviceHandler : public ipc::DeviceRequestHandler {
 public:
  // Holds the kinds in call order, so the test can see which requests got past the service's
  // checks.
  std::vector<std::string> kinds;
  std::vector<ipc::DeviceListRecord> ListDevices() override {
    ipc::DeviceListRecord r;
    r.kind = QStringLiteral("mouse");
    r.vendor = 0x320F;
    r.product = 0x222F;
    r.link = QStringLiteral("receiver");
    r.battery = 55;
    r.powerState = 1;
    r.profile = QStringLiteral("Quiet");
    return {r};
  }
  // Succeeds with the three bytes 1, 2, 3 as the block.
  ipc::RequestResult DeviceInfo(const std::string& kind, std::vector<uint8_t>* block) override {
    kinds.push_back(kind);
    *block = {1, 2, 3};
    return ipc::RequestResult::Done();
  }
  // These two always fail, with the codes the test expects to see turned into D-Bus error names.
  ipc::RequestResult Battery(const std::string& kind, std::vector<uint8_t>*) override {
    kinds.push_back(kind);
    return ipc::RequestResult::Fail(ipc::RequestResult::kNoDevice, "no keyboard is attached");
  }
  ipc::RequestResult Dpi(const std::string& kind, int, int, std::vector<uint8_t>*, std::vector<uint8_t>*, int*) override {
    kinds.push_back(kind);
    return ipc::RequestResult::Fail(ipc::RequestResult::kOutOfRange, "DPI 1650 is not one the mouse can set");
  }
  // The rest return a default result; the test never calls them.
  ipc::RequestResult Light(const std::string&, int, int, int, int, int) override { return {}; }
  ipc::RequestResult Profiles(const std::string&, std::vector<std::string>*, int*) override { return {}; }
  ipc::RequestResult SelectProfile(const std::string&, const std::string&) override { return {}; }
  ipc::RequestResult ExportProfile(const std::string&, const std::string&, std::string*) override { return {}; }
  ipc::RequestResult ImportProfile(const std::string&, const std::string&, const std::string&, std::string*) override {
    return {};
  }
  ipc::RequestResult ApplyProfile(const std::string&, const std::string&, const std::string&, std::string*) override {
    return {};
  }
};

// The order matters: the first call is made before either handler is set and must be NotReady.
TEST_F(ServiceTest, DeviceRequestsAreCheckedAndTheirErrorsNamed) {
  FixedDeviceHandler devices;
  // Without the window nothing is answered.
  EXPECT_EQ(Call(QStringLiteral("DeviceInfo"), {QStringLiteral("mouse")}).errorName(),
            QString::fromUtf8(ipc::kErrorNotReady.data()));
  service_->SetHandler(&handler_);
  service_->SetDeviceHandler(&devices);
  QDBusMessage reply = Call(QStringLiteral("DeviceInfo"), {QStringLiteral("mouse")});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // The block comes back as one byte array of exactly the bytes the handler wrote.
  EXPECT_EQ(reply.arguments().at(0).toByteArray(), QByteArray("\x01\x02\x03", 3));
  // An unknown kind never reaches the handler.
  EXPECT_EQ(Call(QStringLiteral("DeviceInfo"), {QStringLiteral("../mouse")}).errorName(),
            QString::fromUtf8(ipc::kErrorInvalidArgs.data()));
  EXPECT_EQ(Call(QStringLiteral("Battery"), {QStringLiteral("keyboard")}).errorName(),
            QString::fromUtf8(ipc::kErrorNoDevice.data()));
  reply = Call(QStringLiteral("SetDpi"), {QStringLiteral("mouse"), 2, 1650});
  EXPECT_EQ(reply.errorName(), QString::fromUtf8(ipc::kErrorOutOfRange.data()));
  EXPECT_EQ(reply.errorMessage(), QStringLiteral("DPI 1650 is not one the mouse can set"));
  // Three entries: DeviceInfo, Battery and SetDpi. The "../mouse" call and the oversized
  // ApplyProfile document were refused before they reached the handler.
  EXPECT_EQ(devices.kinds, (std::vector<std::string>{"mouse", "keyboard", "mouse"}));
  // A document beyond any profile's size is refused before the handler.
  EXPECT_EQ(Call(QStringLiteral("ApplyProfile"),
                 {QStringLiteral("mouse"), QString(), QString(5 * 1024 * 1024, QLatin1Char('x'))})
                .errorName(),
            QString::fromUtf8(ipc::kErrorInvalidArgs.data()));

  reply = Call(QStringLiteral("ListDevices"));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  // The record list travels as one array of structs with ten fields.
  EXPECT_EQ(reply.signature(), QStringLiteral("a(sqqsbiiiis)"));
  ipc::DeviceListRecords records;
  // Decodes the array back into records through the registered D-Bus argument operators.
  reply.arguments().at(0).value<QDBusArgument>() >> records;
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0].product, 0x222F);
  EXPECT_EQ(records[0].link, QStringLiteral("receiver"));
  EXPECT_EQ(records[0].battery, 55);
  EXPECT_EQ(records[0].powerState, 1);
  EXPECT_EQ(records[0].profile, QStringLiteral("Quiet"));
  // devices is destroyed when the test body ends, but service_ lives until TearDown, so the
  // pointer is cleared first.
  service_->SetDeviceHandler(nullptr);
}

}  // namespace
}  // namespace talvo::test
