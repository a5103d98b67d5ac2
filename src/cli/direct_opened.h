#pragma once
// Private to the direct route: one device it has opened, and what its parts
// for the different devices share.

#include <string>
#include <vector>

#include "cli/direct_route.h"
#include "config_store/profile_records.h"
#include "device_link/command_set.h"

namespace cli {

class DirectRoute::Opened {
 public:
  explicit Opened(const devlink::LinkTimeouts& timeouts) : transport(timeouts) {}
  ~Opened() { transport.Shutdown(); }
  Present present;
  devlink::CCommandTransport transport;
  std::string LinkName() const { return present.receiver ? "receiver" : "cable"; }
  // The device answers: always by cable; through the receiver only while awake.
  bool Answering() { return !present.receiver || devlink::LinkStatus(transport); }
};

// "mouse", "keyboard", ... as a std::string, for messages.
std::string KindText(Kind kind);

// Stores the light of a request in the kind's selected profile document
// (making the profile list on the very first use), so that the program does
// not write the old light back when it next starts. True when saved.
bool SaveLightToSelected(Kind kind, const LightRequest& request);

}  // namespace cli
