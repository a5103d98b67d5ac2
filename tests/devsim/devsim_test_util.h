#pragma once
// Shared set-up of the emulator tests: the four devices in a fresh folder,
// this process's HID layer pointed at it, and the program's own way of
// reaching them (enumeration, CHidInterface, CCommandTransport).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devsim/simulator.h"
#include "device_link/command_transport.h"
#include "platform/hid/hid_interface.h"
#include "platform/hid/virtual_device.h"
#include "test_env.h"

namespace devsim::test {

// The enumerated path of one collection of an identity's interface
// ("mouse-receiver", interface 1, "&col04"); empty when it is not listed.
inline std::string FindPath(const std::string& identity, int interfaceNumber, const std::string& collectionTag) {
  std::vector<std::string> paths;
  if (!hid::CHidInterface::Enumerate(paths)) return {};
  const std::string file = "/" + identity + "-if" + std::to_string(interfaceNumber) + ".hid";
  for (const std::string& p : paths) {
    if (p.size() >= file.size() && p.compare(p.size() - file.size(), file.size(), file) == 0 &&
        (collectionTag.empty() || p.find(collectionTag) != std::string::npos))
      return p;
  }
  return {};
}

inline std::string CommandPath(const std::string& identity) {
  return identity == "headset" ? FindPath(identity, 3, "") : FindPath(identity, 1, "&col04");
}

class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = talvo::test::MakeTempDir("devsim");
    std::string error;
    sim_ = Simulator::Start(dir_, {DeviceKind::Mouse, DeviceKind::Keyboard, DeviceKind::Pad, DeviceKind::Headset},
                            &error);
    ASSERT_TRUE(sim_) << error;
    hid::SetVirtualHidDirOverride(dir_);
  }
  void TearDown() override {
    transports_.clear();
    sim_.reset();
    hid::SetVirtualHidDirOverride(std::nullopt);
  }

  // A transport open on one identity's command collection, in the mode its
  // link needs. Short time-outs keep the fault tests quick.
  devlink::CCommandTransport& Open(const std::string& identity, uint32_t waitMs = 300) {
    devlink::LinkTimeouts timeouts;
    timeouts.cableLogged = waitMs;
    timeouts.receiverLogged = waitMs;
    timeouts.cableQuiet = waitMs;
    timeouts.receiverQuiet = waitMs;
    auto t = std::make_unique<devlink::CCommandTransport>(timeouts);
    const bool receiver = sim_->Device(identity)->IsReceiverIdentity(identity);
    const std::string path = CommandPath(identity);
    EXPECT_FALSE(path.empty()) << identity << " is not enumerated";
    hid::CHidInterface& link = receiver ? t->ReceiverLink() : t->CableLink();
    EXPECT_TRUE(link.Open(path, true, true, true, false)) << path;
    t->SetLinkMode(receiver ? devlink::LINK_RECEIVER : devlink::LINK_CABLE);
    t->SetOpen(true);
    transports_.push_back(std::move(t));
    return *transports_.back();
  }

  SimDevice& Mouse() { return *sim_->Device(DeviceKind::Mouse); }
  SimDevice& Keyboard() { return *sim_->Device(DeviceKind::Keyboard); }
  SimDevice& Pad() { return *sim_->Device(DeviceKind::Pad); }
  SimDevice& Headset() { return *sim_->Device(DeviceKind::Headset); }

  std::filesystem::path dir_;
  std::unique_ptr<Simulator> sim_;
  std::vector<std::unique_ptr<devlink::CCommandTransport>> transports_;
};

// The command frames a device received, as (command, length, offset) triples.
struct Wire {
  uint8_t command;
  uint8_t length;
  uint16_t offset;
  friend bool operator==(const Wire&, const Wire&) = default;
};

inline std::vector<Wire> CommandsOf(const SimDevice& d, const std::string& identity) {
  std::vector<Wire> out;
  for (const FrameRecord& f : d.Frames()) {
    if (f.type != FrameRecord::Type::Command || f.identity != identity || f.request.size() < 8) continue;
    out.push_back({f.request[3], f.request[4], static_cast<uint16_t>(f.request[5] | f.request[6] << 8)});
  }
  return out;
}

inline void PrintTo(const Wire& w, std::ostream* os) {
  *os << "{0x" << std::hex << int(w.command) << ", " << std::dec << int(w.length) << ", " << w.offset << "}";
}

}  // namespace devsim::test
