// The program in a real window under a virtual display, driven by xdotool: Enter goes from the logo
// through the title into the main menu. Its last frame is compared with the main menu the game
// draws in-process.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> px;  // RGBA as libpng gives it
  uint32_t At(uint32_t x, uint32_t y) const { return px[size_t(y) * width + x]; }
};

Picture ReadPng(const std::string& file) {
  Picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.width = image.width;
  p.height = image.height;
  p.px.resize(size_t(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.px.data(), 0, nullptr)) p = Picture();
  return p;
}

TEST(WindowMenuTest, EnterLeadsFromTheLogoToTheMainMenuInAWindow) {
  if (std::system("command -v xvfb-run > /dev/null && command -v xdotool > /dev/null && command -v python3 > /dev/null") != 0)
    GTEST_FAIL() << "xvfb-run, xdotool and python3 are needed (scripts/deps.sh installs them)";
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zb_window_menu_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");

  // The main menu as the game draws it, the pointer low in the middle: with the title's bloom shader,
  // and without it (Enter can leave the title in the two steps before the title switches it on).
  for (bool bloom : {true, false}) {
    harness::Game game({.pixels = true});
    if (bloom) game.SetVar(game.First(obj_persistent), "activeshader", sha_bloom);
    game.GoTo(rm_mainmenu);
    game.MouseMove(192, 200);
    game.Step(3);
    ASSERT_TRUE(game.Shot((dir / (bloom ? "expected-bloom.png" : "expected-plain.png")).string()));
  }

  // The script presses Enter until the window shows the main menu's header, then closes the window; the
  // program writes its last frame as it ends. Its failure names the wait that ran out.
  std::string program = std::string(ZB_BINARY_DIR_PATH) + "/MorvelEditor";
  std::string script = std::string(ZB_SOURCE_DIR_PATH) + "/tests/game/e2e/menu_by_keys.py";
  std::string command = "XDG_DATA_HOME='" + (dir / "data").string() +
                        "' ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24 -ardelay 100000' "
                        "python3 '" + script + "' '" + program + "' '" + (dir / "window.png").string() + "' '" +
                        (dir / "expected-bloom.png").string() + "' '" + (dir / "expected-plain.png").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  Picture window = ReadPng((dir / "window.png").string());
  ASSERT_GT(window.width, 0u);
  // The header (bar, buttons, labels and the search hint) is one of the two pictures, scaled by the window.
  int differing = -1;
  for (const char* name : {"expected-bloom.png", "expected-plain.png"}) {
    Picture expected = ReadPng((dir / name).string());
    ASSERT_GT(expected.width, 0u);
    ASSERT_EQ(window.width % expected.width, 0u);
    uint32_t scale = window.width / expected.width;
    ASSERT_EQ(window.height, expected.height * scale);
    int count = 0;
    for (uint32_t y = 4; y < 32; ++y)
      for (uint32_t x = 10; x < 374; ++x)
        if (window.At(x * scale + scale / 2, y * scale + scale / 2) != expected.At(x, y)) ++count;
    if (differing < 0 || count < differing) differing = count;
  }
  EXPECT_EQ(differing, 0) << "the window does not show the main menu's header; the pictures are in " << dir;
  if (differing == 0) std::filesystem::remove_all(dir);
}

}  // namespace
