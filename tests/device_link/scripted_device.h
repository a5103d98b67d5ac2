#pragma once
// A fake device for the transport tests that goes through the real framing:
// a virtual HID interface (our vendor interface descriptor) served from a
// thread, answering each request frame with what the test's script says.
// Without a script it acts as plain memory per command code: reads answer
// from it, writes store into it, every reply echoes bytes 3-6 with status 0.

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device_link/command_frame.h"
#include "device_link/device_descriptors.h"
#include "platform/hid/virtual_device.h"

namespace devlink::test {

using Frame = std::vector<uint8_t>;

class ScriptedDevice {
 public:
  // Reports to send back for one request; `index` counts requests from 0.
  using Script = std::function<std::vector<Frame>(const Frame& request, int index)>;

  ScriptedDevice(const std::filesystem::path& dir, const std::string& name, uint16_t productId) {
    hid::VirtualInterfaceDescription d;
    d.vendorId = 0x320F;
    d.productId = productId;
    d.interfaceNumber = kVendorInterfaceNumber;
    const auto bytes = VendorInterfaceDescriptor();
    d.reportDescriptor.assign(bytes.begin(), bytes.end());
    std::string error;
    server_ = hid::VirtualDeviceServer::Create(dir, name, d, &error);
    if (!server_) throw std::runtime_error(error);
    char head[64];
    std::snprintf(head, sizeof head, "hid#vid_320f&pid_%04x&mi_01&col04#virtual:", productId);
    path_ = head + server_->DescriptionFile().string();
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedDevice() {
    stop_ = true;
    server_->Abort();
    thread_.join();
  }

  const std::string& CommandPath() const { return path_; }
  hid::VirtualDeviceServer& Server() { return *server_; }

  void SetScript(Script s) {
    std::lock_guard lock(mutex_);
    script_ = std::move(s);
  }
  std::vector<Frame> Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  void ClearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
  }
  // Memory per command code, read by read commands and filled by writes.
  std::vector<uint8_t>& Memory(uint8_t code) {
    std::lock_guard lock(mutex_);
    auto& m = memory_[code];
    if (m.empty()) m.assign(0x10000, 0);
    return m;
  }

  // A reply to `request`: bytes 3-6 echoed, the status, data from byte 8.
  static Frame Reply(const Frame& request, uint8_t status = 0, const std::vector<uint8_t>& data = {}) {
    Frame r(kFrameSize, 0);
    r[0] = kCommandReportId;
    for (size_t i = kFrameCommand; i <= kFrameOffsetHi; ++i) r[i] = request[i];
    r[kFrameStatus] = status;
    for (size_t i = 0; i < data.size() && kFramePayload + i < kFrameSize; ++i) r[kFramePayload + i] = data[i];
    return r;
  }

  std::vector<Frame> MemoryReply(const Frame& request) {
    const uint8_t code = request[kFrameCommand];
    const uint32_t length = request[kFrameLength];
    const uint32_t offset = FrameOffset(request.data());
    // A write and its read share memory: 06/05, 09/07, 0B/0A.
    const bool write = code == 0x06 || code == 0x09 || code == 0x0B || code == 0x12 || code == 0x15 || code == 0x17;
    const uint8_t bank = code == 0x06 ? 0x05 : code == 0x09 ? 0x07 : code == 0x0B ? 0x0A : code;
    auto& mem = Memory(bank);
    std::lock_guard lock(mutex_);
    if (write) {
      for (uint32_t i = 0; i < length && i < kMaxPayload; ++i) mem[(offset + i) & 0xFFFF] = request[kFramePayload + i];
      return {Reply(request)};
    }
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < length && i < kMaxPayload; ++i) data.push_back(mem[(offset + i) & 0xFFFF]);
    return {Reply(request, 0, data)};
  }

 private:
  void Serve() {
    uint8_t buf[256];
    int index = 0;
    while (!stop_) {
      size_t n = 0;
      const hid::IoResult r = server_->ReadReport(buf, sizeof buf, &n, 1000);
      if (r == hid::IoResult::Aborted && stop_) break;
      if (r != hid::IoResult::Ok) {
        if (server_->IsRemoved()) break;
        continue;
      }
      Frame request(buf, buf + n);
      Script script;
      {
        std::lock_guard lock(mutex_);
        received_.push_back(request);
        script = script_;
      }
      const std::vector<Frame> replies = script ? script(request, index) : MemoryReply(request);
      ++index;
      for (const Frame& f : replies) server_->WriteReport(f.data(), f.size());
    }
  }

  std::unique_ptr<hid::VirtualDeviceServer> server_;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  Script script_;
  std::vector<Frame> received_;
  std::map<uint8_t, std::vector<uint8_t>> memory_;
};

}  // namespace devlink::test
