// Loading and saving a full keyboard profile: 170 keys, 170 per-LED records
// and one or eight custom light groups of 170 key colours (the argument). Loading happens on every
// profile switch and device attach, saving after every edit; neither should
// be noticeable (the aim is well under 5 ms).
//
// Files go to $TALVO_BENCH_DIR when set, else the system temporary folder;
// saves include the flush to disk of the atomic replacement.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config_store/json_file_util.h"
#include "config_store/keyboard_profile_data.h"

namespace fs = std::filesystem;
using namespace config_store;

namespace {

constexpr int kKeys = 170;

struct BenchFiles {
  fs::path dir;
  fs::path defaults = fs::path(TALVO_SOURCE_DATA_DIR) / "DefaultData" / "keyboard.Json";
  fs::path profile;

  explicit BenchFiles(int groups) {
    const char* base = std::getenv("TALVO_BENCH_DIR");
    std::string tmpl = (base && *base ? fs::path(base) : fs::temp_directory_path()).string() + "/talvo-bench-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    profile = dir / "2024_05_06_13_45_10_123.Json";

    // A profile as a user who has used every feature leaves it.
    CKeyboardProfiledata keyboard;
    keyboard.SetDefaultProfilePath(defaults);
    keyboard.SetProfilePath(profile);
    keyboard.LoadProfile(profile);
    std::vector<KeyAssignmentEntry> keys = keyboard.GetKeyList();
    for (size_t i = 0; i < keys.size(); i += 7) keys[i].current.SetCode(0x700000 | ((i % 20) << 8));
    keyboard.SetKeyList(keys);
    for (int g = 0; g < groups; ++g) {
      std::vector<KeyColor> colours(kKeys);
      for (int k = 0; k < kKeys; ++k) colours[k] = {uint8_t(k), uint8_t(g * 30), uint8_t(255 - k), 255};
      keyboard.SetCustomLightColors(colours, g);
    }
    keyboard.SetCustomLightGroup(groups - 1);
    if (!keyboard.SaveProfile()) std::abort();
  }
  ~BenchFiles() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

BenchFiles& Files(int groups) {
  static BenchFiles one(1);
  static BenchFiles eight(8);
  return groups == 1 ? one : eight;
}

void LoadEverything(CKeyboardProfiledata& keyboard, const fs::path& profile) {
  keyboard.LoadProfile(profile);
  benchmark::DoNotOptimize(keyboard.GetLightSection());
  benchmark::DoNotOptimize(keyboard.GetAudioLightSection());
  benchmark::DoNotOptimize(keyboard.GetLightList());
  benchmark::DoNotOptimize(keyboard.GetKeyList());
  benchmark::DoNotOptimize(keyboard.GetSystemStages());
  const int group = keyboard.GetCustomLightGroup();
  benchmark::DoNotOptimize(keyboard.GetCustomLightColors(group, kKeys));
}

}  // namespace

// A profile switch: read the document and take every section the keyboard uses.
static void BM_LoadKeyboardProfile(benchmark::State& state) {
  BenchFiles& files = Files(static_cast<int>(state.range(0)));
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(files.profile));
  for (auto _ : state) {
    CKeyboardProfiledata keyboard;
    keyboard.SetDefaultProfilePath(files.defaults);
    LoadEverything(keyboard, files.profile);
  }
}
BENCHMARK(BM_LoadKeyboardProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// An edit: change a key and a group's colours, then save (read, merge, styled
// write, flush, rename).
static void BM_SaveKeyboardProfile(benchmark::State& state) {
  BenchFiles& files = Files(static_cast<int>(state.range(0)));
  CKeyboardProfiledata keyboard;
  keyboard.SetProfilePath(files.profile);
  LoadEverything(keyboard, files.profile);
  std::vector<KeyAssignmentEntry> keys = keyboard.GetKeyList();
  const int group = keyboard.GetCustomLightGroup();
  std::vector<KeyColor> colours = keyboard.GetCustomLightColors(group, kKeys);
  uint8_t n = 0;
  for (auto _ : state) {
    keys[5].current.param2 = ++n;
    colours[n % kKeys].red = n;
    keyboard.SetKeyList(keys);
    keyboard.SetCustomLightColors(colours, group);
    if (!keyboard.SaveProfile()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveKeyboardProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// The parts of a load and a save, to see where the time goes.
static void BM_ParseKeyboardProfile(benchmark::State& state) {
  BenchFiles& files = Files(static_cast<int>(state.range(0)));
  JsonFileUtil util;
  for (auto _ : state) benchmark::DoNotOptimize(util.ParseJsonFile(files.profile));
}
BENCHMARK(BM_ParseKeyboardProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_StyledTextKeyboardProfile(benchmark::State& state) {
  const Json::Value doc = JsonFileUtil().ParseJsonFile(Files(static_cast<int>(state.range(0))).profile);
  for (auto _ : state) benchmark::DoNotOptimize(JsonFileUtil::StyledText(doc));
}
BENCHMARK(BM_StyledTextKeyboardProfile)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
