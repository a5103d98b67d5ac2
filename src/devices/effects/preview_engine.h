#pragma once
// The light-preview engine shared by all devices (library talvo_effects, no
// Qt). Include this header for all of it.
//
// Tables (preview_tables.h), constexpr:
//   BrightnessLevels[0..4]   0, 80, 135, 195, 255
//   HueWheel[256]            192 hues; 192-255 repeat 0-63, any byte is a hue
//   BreathCurve[128]         rising 0..255 then falling
//   Curve96[96]              the wave effects' curve: rising 22..255 then falling
//   Palette[4]               the four colours of the palette effects
//   BlinkPeriods[0..4]       8, 6, 4, 2, 1 units of kBlinkUnitMs (200 ms)
//   kFadeLevelCount (170), kWaveCellCount (23), kBaseWaveLeds (9)
//
// Clock (preview_clock.h): one preview pass is kPreviewTickMs = 16 ms of the
// steady clock, for every device preview, per-LED effect and the
// synchronised lighting. Thresholds count passes: a step every
// PassesPerStep(threshold) passes, i.e. StepIntervalMs(threshold). A
// PreviewPacer tells a loop when its next step is due, so the thread sleeps
// until then:
//
//   effects::PreviewPacer pacer(sys::TickMs());
//   while (!exitEvent.Wait(pacer.MsUntilStep(sys::TickMs(), threshold))) {
//     if (!open) { ...sleep, then pacer.Restart(sys::TickMs()); continue; }
//     if (pacer.StepDue(sys::TickMs(), threshold)) {
//       std::lock_guard lock(previewMutex);            // the device's preview lock
//       effects::StepBreathCycle(state, leds.frame);   // or the mode's step
//       exchange.Publish(leds.frame);
//     }
//   }
//
// Per device (preview_effects.h):
//   PreviewState state;   settings (mode, brightnessLevel, speed, direction,
//                         colorful, color) and running state (step,
//                         colorIndex, blinkOn, lastBlinkMs, fade[170],
//                         wave[23]); plain data, guarded by the device
//   PreviewLeds leds;     frame (LedEntry per LED), records (the 14-byte
//                         LedRecord per LED) and states (LedEffectState per
//                         LED); leds.SetCount(n) is SetLedCount
//   LedFrameExchange exchange;  the frame as the UI thread sees it
//
// Functions, all plain and callable from tests:
//   StepValue(direction, limit, value, step)      cyclic byte counter
//   StepBreathCycle, StepBreathPalette, StepStatic, StepColorCycle,
//   StepBlinkCycle(.., nowMs), StepBlinkPalette(.., nowMs), StepOff;
//   RunBaseEffect(BaseEffect, ...) picks one of them
//   FadeLed(state, index, mode), FadeStep(v, mode) one rung of the ladder
//   LightWaveLeds(state[, leds]), RotateWave(state, direction[, cells]),
//   ResetEffectBuffers(state)
//   LevelValue(level), BlinkPeriodMs(speed), ScaleBrightness(v, level),
//   EffectColor(state), FillFrame(frame, colour, brightness)
//   ToWord(entry) / FromWord(word)   red | green << 8 | blue << 16 | brightness << 24
//
// Frame hand-over (led_frame_exchange.h): the preview thread publishes its
// frame after each step with exchange.Publish(frame); the UI thread's
// refresh copies it with exchange.CopyIfChanged(seenVersion, out) and
// repaints only when that returns true. SetEntry/Entry serve single-entry
// access (SetLedWord/GetLedWord) from any thread.
//
// Out-of-range settings never index past a table: brightness levels and
// speeds above 4 act as 4, and a counter left beyond what the current effect
// uses (after a mode change) starts that effect over.

#include "devices/effects/led_frame_exchange.h"
#include "devices/effects/preview_clock.h"
#include "devices/effects/preview_effects.h"
#include "devices/effects/preview_tables.h"
