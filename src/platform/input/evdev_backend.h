#pragma once
// The evdev backend's pieces, visible for the tests: a backend over a given
// set of nodes (any fds delivering input_event records), with or without
// the udev monitor that adds and removes nodes as devices come and go.

#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_backend.h"

namespace input {

struct EvdevNode {
  int fd = -1;            // non-blocking; owned by the backend from now on
  std::string path;       // for the debug output
  bool keyboard = false;  // grabbed while the keyboard grab is on
  bool mouse = false;
};

class EvdevBackendControl : public InputBackend {
 public:
  // Waits until exactly `count` nodes are open (true) or the time-out passes.
  virtual bool WaitNodeCount(size_t count, uint32_t timeoutMs) = 0;
};

// Reads the given nodes on one thread; no hot-plug, no uinput pass-through.
std::unique_ptr<EvdevBackendControl> StartEvdevBackendOnNodes(const BackendOptions& options, RawSink sink,
                                                              std::vector<EvdevNode> nodes);

// Whether an opened event node is a keyboard and/or a mouse, from its
// capabilities (the udev properties are not there without a udev daemon).
void ClassifyEvdevNode(EvdevNode* node);

// The nodes of every keyboard and mouse udev knows, opened; the paths that
// could not be opened (for want of permission) go to `denied`.
std::vector<EvdevNode> OpenInputNodes(std::vector<std::string>* denied);

}  // namespace input
