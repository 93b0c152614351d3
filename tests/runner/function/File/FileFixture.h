// Test fixture for the file built-ins: a save area and a game bundle in temporary folders, captured
// errors and console lines, and helpers to put files in either place.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/function/File/Function_File.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/DsFixture.h"

namespace filetest {

using dstest::Num;

// Gives each test its own save area and bundle in two temporary folders, so files left by one test
// cannot reach the next. SetUp directs the save path code there through XDG_DATA_HOME and the
// LoadSave setters, and TearDown shuts the file functions down and resets those paths before the
// base fixture is taken apart. The helpers take names relative to either folder and go to the disk
// directly, past the built-ins under test.
class FileTest : public dstest::DsTest {
 protected:
  static void SetUpTestSuite() {
    DsTest::SetUpTestSuite();
    int32_t index = -1;
    // Suites in one program share the function table, so the file functions are added only if one
    // of them is not found there yet.
    if (!Function_Find("file_text_open_read", &index)) Function_File_Init();
  }
  void SetUp() override {
    DsTest::SetUp();
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    // SaveArea below builds its path with the same name, so the two must change together.
    LoadSave_SetGameName("Morvel");
    LoadSave_SetWorkingDirectory(game.path + "/");
    zb::sys::MakeDirectories(SaveArea());
  }
  void TearDown() override {
    Function_File_Shutdown();
    LoadSave_Reset();
    DsTest::TearDown();
  }
  std::string SaveArea() const { return data.path + "/Morvel"; }
  std::string SavePath(const std::string& name) const { return SaveArea() + "/" + name; }
  std::string BundlePath(const std::string& name) const { return game / name; }
  void PutSaved(const std::string& name, const std::string& text) {
    std::string path = SavePath(name);
    // A name may hold folders: for "default/inner.bin" the part before the last slash is created
    // first.
    zb::sys::MakeDirectories(path.substr(0, path.rfind('/')));
    WriteText(path, text);
  }
  void PutBundled(const std::string& name, const std::string& text) {
    std::string path = BundlePath(name);
    zb::sys::MakeDirectories(path.substr(0, path.rfind('/')));
    WriteText(path, text);
  }
  std::string Saved(const std::string& name) const { return ReadText(SavePath(name)); }
  bool SavedExists(const std::string& name) const { return zb::sys::FileExists(SavePath(name)); }
  std::string Console() const { return console.text; }

  TempDir data, game;
  // Declared after the folders, so it is destroyed before them.
  std::unique_ptr<ScopedEnv> xdg;
};

}  // namespace filetest
