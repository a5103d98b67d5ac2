#pragma once
// A keyboard engine set up the way the light thread holds it, and a random
// source that plays back a script.

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "devices/keyboard/engine/keyboard_engine.h"

namespace keyboard::engine::testing {

// Plays the script, then 0 forever; counts the draws.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<uint32_t> script = {}) : script_(std::move(script)) {}
  uint32_t Next() override {
    ++draws_;
    return next_ < script_.size() ? script_[next_++] : 0;
  }
  size_t Draws() const { return draws_; }

 private:
  std::vector<uint32_t> script_;
  size_t next_ = 0;
  size_t draws_ = 0;
};

struct Engine {
  effects::PreviewState s;
  KeyboardEffects k;
  std::vector<effects::LedEntry> frame = std::vector<effects::LedEntry>(kLedCount);
  ScriptedRandom random;
  uint32_t nowMs = 0;

  // Mode, brightness level, multicolour, colour, direction (up by default);
  // then the mode's initialisation.
  void Start(uint8_t mode, uint8_t level = 4, bool multicolour = false, effects::Rgb colour = {},
             uint8_t direction = 1) {
    s.mode = mode;
    s.brightnessLevel = level;
    s.colorful = multicolour ? 1 : 0;
    s.color = colour;
    s.direction = direction;
    InitialiseMode(s, k);
  }
  void Step() { StepMode(s, k, frame, {random, nowMs}); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
};

inline effects::LedEntry E(uint8_t r, uint8_t g, uint8_t b, uint8_t brightness) { return {r, g, b, brightness}; }

}  // namespace keyboard::engine::testing

namespace effects {
inline void PrintTo(const LedEntry& e, std::ostream* os) {
  *os << "{" << int{e.red} << ", " << int{e.green} << ", " << int{e.blue} << ", b " << int{e.brightness} << "}";
}
}  // namespace effects
