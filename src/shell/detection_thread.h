#pragma once
// Device detection (thread slot 0). A pass: while some interface slot is
// free, enumerate the HID interfaces, bind the supported ones to their slots
// and tell the main window (WM_DEVICE_ATTACHED, blocking); then probe every
// bound slot and report the ones whose interface is gone (WM_DEVICE_DETACHED,
// blocking). After the first pass the window is asked to show itself (the
// product message), so the window comes up once the devices present at start
// are known.
//
// Passes do not run on a clock: the thread sleeps until the hot-plug monitor
// reports that an interface came or went (or someone asks for a pass), with
// a slow safety pass in case an announcement was missed.
//
// The slot table has no lock: this thread alone writes it, and the UI thread
// reads it only while this thread waits in SendMessage or between passes.

#include <vector>

#include "device_link/interface_table.h"
#include "platform/dui/types.h"
#include "platform/hid/hotplug_monitor.h"
#include "platform/sys/event.h"

namespace shell {

// The safety pass: how long the thread sleeps when nothing is announced.
inline constexpr unsigned kSafetyPassMs = 3000;

// One pass; `first` posts the product message when the pass is done.
// Returns false when the interfaces cannot be enumerated at all (the probes
// still run, and the next pass tries again).
bool RunDetectionPass(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, bool first);

// Whether a bound slot's interface is still there. An interface of the other
// source (a hidraw node while the virtual-device folder is in use, or a
// virtual device of another folder) counts as gone: the program then runs
// against the configured source only.
bool IsSlotPresent(const devlink::InterfaceEntry& slot);

// The thread body: a pass at start, then one whenever the monitor reports a
// change or is woken (monitor.Wake() asks for a pass from another thread),
// and at least every safetyPassMs; returns once the exit event is set.
void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent,
                     hid::HotplugMonitor& monitor, unsigned safetyPassMs = kSafetyPassMs);
// The same with a monitor of its own.
void DetectionThread(dui::HWND window, std::vector<devlink::InterfaceEntry>& table, sys::Event& exitEvent);

}  // namespace shell
