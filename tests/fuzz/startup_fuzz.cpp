// Fuzz target: a program start from any settings file, on the scripted
// platform (MainWindow on FakePlatform, Start(), then Save). Never crashes;
// every control ends within its range (sliders 10..10000, check boxes 0..2,
// key lists -1..151); the first start's fill-in and the Save keep every line
// of the file that is not one of the settings' keys.
//
// Input: the settings file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "foreign_lines.h"
#include "platform/fake/fake_platform.h"
#include "settings/settings_schema.h"
#include "window/main_window.h"

namespace {

namespace fs = std::filesystem;

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// One folder for the whole run, removed at its end.
const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path p = fs::temp_directory_path() / ("pulsator-fuzz-" + std::to_string(getpid()));
    fs::create_directories(p);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Folder(), ec);
    });
    return p;
  }();
  return folder;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CheckRanges(pulsator::MainWindow& app) {
  using namespace pulsator;
  for (Channel* c : {&app.left, &app.right}) {
    int interval = c->interval_slider.Value();
    if (interval < 10 || interval > 10000) Fail("interval " + std::to_string(interval));
    for (CheckBox* box : {&c->enable_box, &c->hold_box})
      if (box->Value() < 0 || box->Value() > 2) Fail("check box " + std::to_string(box->Value()));
    int row = c->key_list.ListIndex();
    if (row < -1 || row > 151) Fail("key list row " + std::to_string(row));
  }
  for (CheckBox* box : {&app.sound_box, &app.start_minimized_box})
    if (box->Value() < 0 || box->Value() > 2) Fail("check box " + std::to_string(box->Value()));
  int game_row = app.game_key_list.ListIndex();
  if (game_row < -1 || game_row > 151) Fail("game key row " + std::to_string(game_row));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace pulsator;
  const fs::path ini = Folder() / "Pulsator.ini";
  const std::string before(reinterpret_cast<const char*>(bytes), size);
  {
    std::ofstream out(ini, std::ios::binary | std::ios::trunc);
    out << before;
  }
  std::vector<std::string> keys;
  for (const SettingDefinition& entry : SettingsSchema()) keys.push_back(entry.key);

  FakePlatform platform;
  platform.executable_directory = Folder().string();
  platform.current_directory = Folder().string();
  {
    MainWindow app(platform.Services());
    app.Start();
    CheckRanges(app);
    std::string loaded = ReadFile(ini);
    std::string problem = fuzz::ForeignLinesKept(before, loaded, "Settings", keys);
    if (!problem.empty()) Fail("start-up: " + problem);

    app.save_button.RaiseClick();
    CheckRanges(app);
    problem = fuzz::ForeignLinesKept(loaded, ReadFile(ini), "Settings", keys);
    if (!problem.empty()) Fail("Save: " + problem);
  }
  return 0;
}
