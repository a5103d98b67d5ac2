#pragma once
// Device detection (thread slot 0). Every 100 ms: while some interface slot
// is free, enumerate the HID interfaces, bind the supported ones to their
// table and tell the main window (WM_DEVICE_ATTACHED, blocking); then probe
// every bound slot and report the ones whose interface is gone
// (WM_DEVICE_DETACHED, blocking). After the first pass the window is asked
// to show itself (the product message), so the window comes up once the
// devices present at start are known.
//
// The slot table has no lock: this thread alone writes it, and the UI thread
// reads it only while this thread waits in SendMessage or between passes.

#include <vector>

#include "device_link/interface_table.h"
#include "platform/dui/types.h"
#include "platform/sys/event.h"

namespace shell {

inline constexpr unsigned kDetectionPeriodMs = 100;

// One pass; `first` posts the product message when the pass is done.
// Returns false when the interfaces cannot be enumerated at all.
bool RunDetectionPass(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, bool first);

// The thread body: passes until the exit event is set.
void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent);

}  // namespace shell
