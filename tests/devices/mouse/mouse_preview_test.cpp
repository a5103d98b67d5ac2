// The mouse's own preview effects, frame by frame: the wave (mode 10), the
// reactive wave (mode 5) and the reactive effect the mouse starts with its
// event 0x403 (mode 6), each reached through the mouse's mode table. Every
// expected colour and brightness below is worked out by hand from the colour
// wheel, the breathing curve, the brightness levels (0, 80, 135, 195, 255)
// and the fade ladder; brightness = level x value / 256, rounded down.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "devices/mouse/tessaron_mouse_device.h"

namespace {

using devices::CTessaronMouseDevice;
using effects::LedEntry;

// The mouse with its preview lock and engine in reach of the test, which
// runs the steps as the preview thread does: under the lock, then publishing
// the frame.
class PreviewMouse : public CTessaronMouseDevice {
 public:
  PreviewMouse() { SetLedCount(kLedCount); }
  ~PreviewMouse() override { Remove(); }
  using CTessaronMouseDevice::OnEventUsage;
  using CTessaronMouseDevice::PreviewThreshold;

  // One step of `mode` (the mode table's step); the frame it drew.
  std::vector<LedEntry> Step(int mode) {
    std::lock_guard lock(PreviewLock());
    EXPECT_TRUE(RunPreviewStep(mode));
    PublishFrame();
    return Leds().frame;
  }
  // The engine as the mouse leaves it when a mode is chosen: buffers
  // cleared, the wave's first cell set.
  void Start(uint8_t mode, uint8_t level, uint8_t direction, bool colourful, effects::Rgb colour, uint8_t step = 0) {
    SetPreviewEffect(mode, level, 4, direction, colourful, colour);
    std::lock_guard lock(PreviewLock());
    ResetEffectBuffers();
    Engine().wave[0] = 1;
    Engine().step = step;
  }
};

// LEDs by column: (0, 13), (1, 12), (2, 11), (3, 10), (4, 9), (5, 8), (6, 14, 7).
const std::vector<std::vector<int>> kColumns = {{0, 13}, {1, 12}, {2, 11}, {3, 10}, {4, 9}, {5, 8}, {6, 14, 7}};

// Every LED of column c must show `want`.
void ExpectColumn(const std::vector<LedEntry>& frame, int c, LedEntry want) {
  for (int led : kColumns[static_cast<size_t>(c)]) {
    const LedEntry& got = frame[static_cast<size_t>(led)];
    EXPECT_EQ((std::vector<int>{got.red, got.green, got.blue, got.brightness}),
              (std::vector<int>{want.red, want.green, want.blue, want.brightness}))
        << "column " << c << ", LED " << led;
  }
}

TEST(MousePreview, EachModeStepsAtItsThreshold) {
  PreviewMouse m;
  // Speeds 0-4: the reactive wave counts twice as long as the others.
  for (int speed = 0; speed < 5; ++speed) {
    const uint32_t usual[] = {8, 6, 4, 2, 1};
    const uint32_t wave[] = {16, 12, 8, 4, 2};
    for (int mode : {0, 1, 4, 6, 10}) EXPECT_EQ(m.PreviewThreshold(mode, speed), usual[speed]) << mode;
    EXPECT_EQ(m.PreviewThreshold(5, speed), wave[speed]);
  }
}

// Wave, colourful: column c takes wheel colour (step + 1 + 7c) mod 192 at the level.
TEST(MousePreview, WaveInColourWalksTheWheelByColumn) {
  PreviewMouse m;
  m.Start(10, 3, 1, true, {0, 0, 0});  // level 3: 195
  std::vector<LedEntry> f = m.Step(10);  // step 1: wheel 2, 9, 16, 23, 30, 37, 44
  ExpectColumn(f, 0, {255, 5, 0, 195});
  ExpectColumn(f, 1, {255, 32, 0, 195});
  ExpectColumn(f, 2, {255, 81, 0, 195});
  ExpectColumn(f, 3, {255, 152, 0, 195});
  ExpectColumn(f, 4, {255, 241, 0, 195});
  ExpectColumn(f, 5, {182, 255, 0, 195});
  ExpectColumn(f, 6, {104, 255, 0, 195});
  f = m.Step(10);  // step 2: wheel 3, ...
  ExpectColumn(f, 0, {255, 7, 0, 195});
  ExpectColumn(f, 6, {94, 255, 0, 195});
  // The other way round the counter goes from 0 to 191: wheel 0, 7, ...
  m.Start(10, 3, 0, true, {0, 0, 0});
  f = m.Step(10);
  ExpectColumn(f, 0, {255, 1, 0, 195});
  ExpectColumn(f, 1, {255, 22, 0, 195});
}

// Wave, one colour: column c takes wave[(step + 1 + 7c) mod 96] x level / 256,
// wave being the breathing curve's entries 16-63 (22 ... 255), then falling.
TEST(MousePreview, WaveInOneColourRunsTheCurveByColumn) {
  PreviewMouse m;
  const effects::Rgb colour{10, 20, 30};
  m.Start(10, 4, 1, false, colour);  // level 4: 255
  std::vector<LedEntry> f = m.Step(10);  // step 1: curve 27, 49, 77, 109, 146, 188, 234
  const uint8_t first[] = {26, 48, 76, 108, 145, 187, 233};
  for (int c = 0; c < 7; ++c) ExpectColumn(f, c, {10, 20, 30, first[c]});
  // Past the top the curve falls: from step 50, step 51 reads wave 52, 59, ..., 94:
  // curve 227, 182, ..., 24.
  m.Start(10, 4, 1, false, colour, 50);
  f = m.Step(10);
  ExpectColumn(f, 0, {10, 20, 30, 226});
  ExpectColumn(f, 1, {10, 20, 30, 181});
  ExpectColumn(f, 6, {10, 20, 30, 23});
  // Backwards from 0 the counter goes to 95: wave 0 (curve 22) for column 0.
  m.Start(10, 2, 0, false, colour);  // level 2: 135
  f = m.Step(10);
  ExpectColumn(f, 0, {10, 20, 30, 11});   // 22 x 135 / 256
  ExpectColumn(f, 6, {10, 20, 30, 116});  // wave 42 = curve 58 = 220: 220 x 135 / 256
}

// Reactive wave: the lit wave cell lights its column (fade 255), the cells
// move one column on, and every column fades by the ladder: 255 -> 215 ->
// 175 -> 135 -> 95 -> 65.
TEST(MousePreview, ReactiveWaveRunsAlongTheColumnsAndFades) {
  PreviewMouse m;
  m.Start(5, 4, 1, false, {10, 20, 30});
  struct Frame {
    uint8_t columns[4];  // brightness of columns 0-3 (x 255 / 256)
  };
  const Frame frames[] = {
      {{214, 0, 0, 0}},      // fades 215, 0, 0, 0
      {{174, 214, 0, 0}},    // 175, 215
      {{134, 174, 214, 0}},  // 135, 175, 215
      {{94, 134, 174, 214}}, // 95, 135, 175, 215
      {{64, 94, 134, 174}},  // 65, ...
  };
  for (size_t n = 0; n < std::size(frames); ++n) {
    SCOPED_TRACE("frame " + std::to_string(n + 1));
    const std::vector<LedEntry> f = m.Step(5);
    for (int c = 0; c < 4; ++c) ExpectColumn(f, c, {10, 20, 30, frames[n].columns[c]});
    ExpectColumn(f, 6, {10, 20, 30, 0});
  }
}

// In colour each column takes the wheel 12 further than the last, and keeps
// what its first LED shows while column 0 is still lit.
TEST(MousePreview, ReactiveWaveInColourKeepsItsColoursWhileTheFirstColumnIsLit) {
  PreviewMouse m;
  m.Start(5, 4, 1, true, {0, 0, 0});
  std::vector<LedEntry> f = m.Step(5);  // step 1: wheel 13, 25, 37, 49, 61, 73, 85
  ExpectColumn(f, 0, {255, 57, 0, 214});
  ExpectColumn(f, 1, {255, 176, 0, 0});
  ExpectColumn(f, 2, {182, 255, 0, 0});
  ExpectColumn(f, 3, {61, 255, 0, 0});
  ExpectColumn(f, 6, {0, 255, 129, 0});
  f = m.Step(5);  // step 2 would give wheel 14, 26, ...: the colours stay
  ExpectColumn(f, 0, {255, 57, 0, 174});
  ExpectColumn(f, 1, {255, 176, 0, 214});
  ExpectColumn(f, 6, {0, 255, 129, 0});
}

// Reactive: dark until the mouse reports a press (0x403); then every LED
// starts at 255 and falls by 15 a step to 0, where it stays.
TEST(MousePreview, ReactiveLightsEveryLedOnThePressAndFadesItOut) {
  PreviewMouse m;
  m.Start(6, 2, 1, false, {10, 20, 30});  // level 2: 135
  std::vector<LedEntry> f = m.Step(6);
  for (int c = 0; c < 7; ++c) ExpectColumn(f, c, {10, 20, 30, 0});
  m.OnEventUsage(0x403);
  const uint8_t want[] = {134, 126, 118};  // fades 255, 240, 225 x 135 / 256
  for (uint8_t b : want) {
    f = m.Step(6);
    for (int c = 0; c < 7; ++c) ExpectColumn(f, c, {10, 20, 30, b});
  }
  for (int n = 0; n < 15; ++n) f = m.Step(6);  // 225 - 15 x 15 = 0
  for (int c = 0; c < 7; ++c) ExpectColumn(f, c, {10, 20, 30, 0});
  f = m.Step(6);
  for (int c = 0; c < 7; ++c) ExpectColumn(f, c, {10, 20, 30, 0});
}

}  // namespace
