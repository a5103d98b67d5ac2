/*
 * Fills the message-number globals from the header by registering their names. The product message
 * is registered on its own and range-checked; the GUID messages are registered together with no
 * check.
 */
#include "shell/registered_messages.h"

#include "platform/dui/messages.h"
#include "platform/sys/debug_output.h"

namespace shell {

bool RegisterProductMessage() {
  UWM_PRODUCT_MSG = dui::RegisterWindowMessage(kProductMessageName);
  sys::DebugOutF("软件标示：%u", UWM_PRODUCT_MSG);
  // A number outside the registered-message range counts as failure, but it is still stored and
  // logged.
  return UWM_PRODUCT_MSG >= dui::kFirstRegisteredMessage && UWM_PRODUCT_MSG <= dui::kLastRegisteredMessage;
}

void RegisterGuidMessages() {
  // Each result is stored as returned, with no range check.
  UWM_FORWARD_SETWND_MSG = dui::RegisterWindowMessage(kForwardSetWndMessageName);
  UWM_LIGHT_STATE_MSG = dui::RegisterWindowMessage(kLightStateMessageName);
  UWM_LIGHT_CONTROL_MSG = dui::RegisterWindowMessage(kLightControlMessageName);
  UWM_DEVICE_QUERY_MSG = dui::RegisterWindowMessage(kDeviceQueryMessageName);
  UWM_AUDIO_RECORD_MSG = dui::RegisterWindowMessage(kAudioRecordMessageName);
}

}  // namespace shell
