// Tests of the keyboard and mouse state, virtual keys, and the recording file.
#include "runner/shell/IO_Main.h"
#include "runner/core/Support/IniFile.h"
#include "ShellTestUtil.h"
#include "runner/shell/Shell_Services.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Feeds key, character, mouse and touch events to the input layer and checks what a game step then
// reads. The IO_On calls gather events in g_IOPending, IO_StartStep moves them into g_IOState, and
// the query functions read that live state, so a test must start a step before it can see new
// input. Recording writes one fixed-size record per step, and playback feeds those records back in
// place of live input. The fixture zeroes both states and starts without recording or playback.
struct IOFixture : ::testing::Test {
  void SetUp() override {
    std::memset(&g_IOState, 0, sizeof g_IOState);
    std::memset(&g_IOPending, 0, sizeof g_IOPending);
    g_ShellServices.io = IOHooks();
    IO_Init(IORecordOptions());
    IO_StartStep();  // the process's first transfer copies live into pending
  }
  void TearDown() override {
    IO_End();
    g_ShellServices.io = IOHooks();
  }
};

std::vector<uint8_t> ReadBytes(const std::string& p) {
  std::vector<uint8_t> d;
  zb::sys::ReadWholeFile(p, d);
  return d;
}
}  // namespace

TEST_F(IOFixture, PressAndReleaseBetweenSteps) {
  IO_OnKeyDown(65, false);
  IO_OnKeyUp(65);
  IO_StartStep();
  // Both edges of a tap shorter than a step are kept, so the game sees the key even though it is
  // no longer held; the next step drops them.
  EXPECT_TRUE(IO_Key_CheckPressed(65));
  EXPECT_TRUE(IO_Key_CheckReleased(65));
  EXPECT_FALSE(IO_Key_Check(65));
  IO_StartStep();
  EXPECT_FALSE(IO_Key_CheckPressed(65));
  EXPECT_FALSE(IO_Key_CheckReleased(65));

  IO_OnMouseDown(1, 5, 6);
  IO_OnMouseUp(1, 5, 6);
  IO_StartStep();
  // Mouse buttons differ from keys: a release before the step takes the pressed edge away and only
  // the released edge is seen.
  EXPECT_FALSE(IO_Button_CheckPressed(1, 0));
  EXPECT_TRUE(IO_Button_CheckReleased(1, 0));
  EXPECT_FALSE(IO_Button_Check(1, 0));
}

TEST_F(IOFixture, CurrentKeyFollowsThePreviousKey) {
  IO_OnKeyDown('A', false);
  IO_OnKeyDown('B', false);
  IO_OnKeyUp('B');
  IO_StartStep();
  // Releasing the current key falls back to the one pressed before it, here A, which is still
  // down.
  EXPECT_EQ(IO_GetCurrentKey(), 'A');
  IO_OnKeyUp('A');
  IO_StartStep();
  EXPECT_EQ(IO_GetCurrentKey(), 0);
  // The last key is not undone by releases, so it still names B.
  EXPECT_EQ(IO_GetLastKey(), 'B');

  IO_OnKeyDown('A', false);
  IO_OnKeyDown('B', false);
  IO_OnKeyDown('B', true);  // auto-repeat: B becomes its own previous key
  IO_OnKeyUp('B');
  IO_StartStep();
  EXPECT_EQ(IO_GetCurrentKey(), 0);
  IO_OnKeyUp('A');

  IO_OnKeyDown('A', false);
  IO_OnKeyDown('B', false);
  // A is not the current key, so letting it go leaves B in place.
  IO_OnKeyUp('A');
  IO_StartStep();
  EXPECT_EQ(IO_GetCurrentKey(), 'B');
}

TEST_F(IOFixture, RepeatsKeyMapAndSetters) {
  IO_OnKeyDown(70, false);
  IO_StartStep();
  IO_OnKeyDown(70, true);
  IO_StartStep();
  // An auto-repeat keeps the key held but raises no new pressed edge.
  EXPECT_FALSE(IO_Key_CheckPressed(70));
  EXPECT_TRUE(IO_Key_Check(70));

  // 300 lies outside the key table, so a key mapped to it is dropped whole: it is not held and
  // does not become the last key, which stays 70.
  IO_SetKeyMap(71, 300);
  IO_OnKeyDown(71, false);
  IO_StartStep();
  EXPECT_FALSE(IO_Key_Check(71));
  EXPECT_EQ(IO_GetLastKey(), 70);
  IO_SetKeyMap(72, 40);
  IO_OnKeyDown(72, false);
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check(40));
  EXPECT_EQ(IO_GetKeyMap(300), 300);
  IO_ResetKeyMap();
  EXPECT_EQ(IO_GetKeyMap(72), 72);

  // An out-of-range key is ignored, and the current key stays at 40, the mapped value of key 72.
  IO_SetCurrentKey(300);
  EXPECT_EQ(IO_GetCurrentKey(), 40);
  IO_SetMouseButton(0, 0);
  EXPECT_EQ(IO_GetMouseButton(0), 0);
  // The button comes first and the device second, so this sets button 2 on device 3.
  IO_SetMouseButton(2, 3);
  EXPECT_EQ(IO_GetMouseButton(3), 2);
  IO_SetLastChar(0xC3);
  // The value is taken as a signed byte and widened to 16 bits, so 0xC3 comes back as 0xFFC3.
  EXPECT_EQ(IO_GetLastChar(), 0xFFC3);
  // 256 is one past the last key entry. Like button 4 and device 10 below, it answers false.
  EXPECT_FALSE(IO_Key_Check(256));
  EXPECT_FALSE(IO_Button_Check(4, 0));
  EXPECT_FALSE(IO_Button_Check(1, 10));
}

TEST_F(IOFixture, TypedText) {
  IO_OnChar(8);  // backspace on an empty text
  IO_StartStep();
  EXPECT_EQ(IO_GetTypedText(), "");
  EXPECT_EQ(IO_GetLastChar(), 8);
  // Code 13 adds no text and the final 8 removes the whole 0xE9 character, which leaves "hi",
  // while the last character still reports the backspace.
  for (uint16_t u : {uint16_t('h'), uint16_t('i'), uint16_t(0xE9), uint16_t(13), uint16_t(8)}) IO_OnChar(u);
  IO_StartStep();
  EXPECT_EQ(IO_GetTypedText(), "hi");
  EXPECT_EQ(IO_GetLastChar(), 8);

  IO_SetTypedText("");
  for (int i = 0; i < 1023; ++i) IO_OnChar(uint16_t('a' + i % 26));
  IO_StartStep();
  EXPECT_EQ(IO_GetTypedText().size(), 1023u);
  // Typing past 1023 characters starts the text over with only its last character and the new one:
  // 1022 % 26 is 8, so the text becomes "iZ".
  IO_OnChar('Z');
  IO_StartStep();
  std::string t = IO_GetTypedText();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1], 'Z');
  EXPECT_EQ(t[0], char('a' + 1022 % 26));

  IO_SetTypedText(std::string(2000, 'x').c_str());
  // The setter cuts long text at 1024 characters, one more than typing reached above.
  EXPECT_EQ(IO_GetTypedText().size(), 1024u);
  // Two-byte and three-byte UTF-8 sequences must survive being set and read back.
  IO_SetTypedText("\xC3\xA9t\xE2\x82\xAC");
  EXPECT_EQ(IO_GetTypedText(), "\xC3\xA9t\xE2\x82\xAC");
  IO_SetTypedText(nullptr);
  EXPECT_EQ(IO_GetTypedText(), "");
}

TEST_F(IOFixture, ShiftSidesArePolled) {
  // Static so that the lambda, which captures nothing, can read it.
  static bool held160 = false;
  g_ShellServices.io.isKeyHeld = [](int vk) { return vk == 160 && held160; };
  held160 = true;
  // No key event is sent here. The step asks the hook whether key 160 is held and derives the
  // pressed and released edges from the change since the step before.
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check(160));
  EXPECT_TRUE(IO_Key_CheckPressed(160));
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check(160));
  EXPECT_FALSE(IO_Key_CheckPressed(160));
  held160 = false;
  IO_StartStep();
  EXPECT_FALSE(IO_Key_Check(160));
  EXPECT_TRUE(IO_Key_CheckReleased(160));
}

TEST_F(IOFixture, ClearLeavesOtherDevicesAndKeyMap) {
  // Clearing covers keys, text and device 0. The key map and the button set on device 4 must come
  // through unchanged.
  IO_SetKeyMap(1, 2);
  IO_SetMouseButton(1, 4);
  IO_OnKeyDown(65, false);
  IO_OnChar('x');
  IO_OnMouseDown(2, 0, 0);
  IO_StartStep();
  IO_Clear();
  EXPECT_FALSE(IO_Key_Check(65));
  EXPECT_EQ(IO_GetTypedText(), "");
  EXPECT_EQ(IO_GetMouseButton(0), 0);
  EXPECT_EQ(IO_GetMouseButton(4), 1);
  EXPECT_EQ(IO_GetKeyMap(1), 2);
  IO_StartStep();
  EXPECT_FALSE(IO_Key_Check(65));  // the pending copy was cleared too
}

TEST_F(IOFixture, VirtualKeys) {
  VirtualKeyRecord* vk = IO_VirtualKeys();
  ASSERT_NE(vk, nullptr);
  int i = IO_VirtualKey_FindFree();
  ASSERT_EQ(i, 0);
  vk[i] = VirtualKeyRecord{1, 0, 10, 10, 20, 20, 10, 10, 0, 0, 'K', 0};
  int j = IO_VirtualKey_FindFree();
  ASSERT_EQ(j, 1);
  vk[j] = VirtualKeyRecord{1, 1, 30, 30, 40, 40, 10, 10, 0, 0, 0, 2};
  // The first touch falls inside the square from 10 to 20 that stands for K, the second inside the
  // square from 30 to 40 that stands for mouse button 2. They sit in different pointer slots, so
  // more than the first slot must be searched.
  g_PointerBlockCopy[0] = PointerRecord{0x80000003u, 15, 15, 0, 0};
  g_PointerBlockCopy[5] = PointerRecord{0x80000000u, 35, 35, 0, 0};
  IO_StartStep();
  EXPECT_TRUE(IO_Key_CheckPressed('K'));
  EXPECT_FALSE(IO_Key_Check('K'));  // pressed, not yet held
  EXPECT_TRUE(IO_Button_CheckPressed(2, 0));
  EXPECT_EQ(g_PointerBlockCopy[0].status, 0u);  // consumed
  IO_StartStep();  // no touch: released, never held
  EXPECT_TRUE(IO_Key_CheckReleased('K'));
  EXPECT_FALSE(IO_Key_Check('K'));
  EXPECT_TRUE(IO_Button_CheckReleased(2, 0));

  std::vector<uint8_t> saved;
  IO_VirtualKey_Save(saved);
  // The block is an 8-byte header and 128 records of 44 bytes, 5,640 bytes in total, whether or
  // not a slot is in use.
  EXPECT_EQ(saved.size(), 8u + 128u * 44u);
  IO_VirtualKey_ClearAll();
  EXPECT_EQ(IO_VirtualKey_FindFree(), 0);
  size_t pos = 0;
  ASSERT_TRUE(IO_VirtualKey_Load(saved.data(), saved.size(), pos));
  EXPECT_EQ(pos, saved.size());
  EXPECT_EQ(vk[0].key, 'K');
  EXPECT_EQ(vk[1].button, 2);
  pos = 0;
  std::vector<uint8_t> bad = saved;
  // Changing the header's first byte is enough to have the block refused.
  bad[0] = 0;
  EXPECT_FALSE(IO_VirtualKey_Load(bad.data(), bad.size(), pos));
  std::vector<uint8_t> cut(saved.begin(), saved.begin() + 100);
  // The marker shows whether a load that fails has already overwritten records.
  vk[0].key = 'Q';
  EXPECT_FALSE(IO_VirtualKey_Load(cut.data(), cut.size(), pos));
  EXPECT_EQ(vk[0].key, 'Q');  // untouched by a cut block
  IO_VirtualKey_Delete(0);
  // An index past the 128 slots is ignored.
  IO_VirtualKey_Delete(500);
  EXPECT_EQ(IO_VirtualKey_FindFree(), 0);
}

TEST_F(IOFixture, VirtualKeysFromIni) {
  g_ShellServices.io.findConstant = [](const char* name, double& v) {
    if (std::string(name) == "VK_LEFT") { v = 37; return true; }
    if (std::string(name) == "MB_RIGHT") { v = 2; return true; }
    return false;
  };
  IniFile ini;
  ini.OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\n[IO_BUTTON_0]\nX=1\nY=2\nW=3\nH=4\nKEY=VK_LEFT\n"
                     "[IO_BUTTON_1]\nKEY=MB_RIGHT\nBUTTON=MB_RIGHT\n[IO_BUTTON_2]\nKEY=jump\n");
  IO_VirtualKey_LoadIni(ini);
  VirtualKeyRecord* vk = IO_VirtualKeys();
  // Button 0 takes its key from the named constant, and its far corner is position plus size: 1 +
  // 3 = 4 and 2 + 4 = 6.
  EXPECT_EQ(vk[0].key, 37);
  EXPECT_EQ(vk[0].x2, 4);
  EXPECT_EQ(vk[0].y2, 6);
  EXPECT_EQ(vk[0].flags, 1);
  // Naming MB_RIGHT for both entries gives a mouse button and no key.
  EXPECT_EQ(vk[1].key, 0);
  EXPECT_EQ(vk[1].button, 2);
  // "jump" is not a known constant, so its first character is used as the key.
  EXPECT_EQ(vk[2].key, 'j');
  EXPECT_EQ(IO_VirtualKey_FindFree(), 3);
}

TEST_F(IOFixture, RecordingLayoutAndPlayback) {
  ShellTempDir t;
  std::string file = t / "rec.bin";
  // The fixture has already started the layer without recording, so it is ended before it starts
  // again with a file. The options are record, playback and the file name.
  IO_End();
  IO_Init(IORecordOptions{true, false, file});
  EXPECT_TRUE(IO_IsRecording());
  IO_OnMouseMove(123, 45);
  IO_OnKeyDown(65, false);
  IO_StartStep();
  IO_OnChar('q');
  IO_OnMouseDown(1, 3, 4);
  IO_StartStep();
  IO_OnKeyUp(65);
  IO_OnWheelUp();
  IO_StartStep();
  IO_End();
  // The file is read only after IO_End, when recording has finished with it.
  std::vector<uint8_t> d = ReadBytes(file);
  ASSERT_EQ(d.size(), 3u * kInputRecordSize);
  // Key tables of 256 bytes lie one after another in the record: held keys at 2060, released at
  // 2316 and pressed at 2572, each indexed by key code.
  EXPECT_EQ(d[2572 + 65], 1);  // pressed
  EXPECT_EQ(d[2060 + 65], 1);  // down
  int32_t v;
  std::memcpy(&v, &d[2052], 4);
  EXPECT_EQ(v, 65);
  std::memcpy(&v, &d[2056], 4);
  EXPECT_EQ(v, 65);
  // 3026 is not a multiple of four, so the value is copied out instead of being read through an
  // int pointer.
  std::memcpy(&v, &d[3026], 4);
  EXPECT_EQ(v, 123);
  std::memcpy(&v, &d[3030], 4);
  EXPECT_EQ(v, 45);
  const uint8_t* r1 = &d[kInputRecordSize];
  // A record opens with the 16-bit last character, and the typed text follows at byte 2.
  EXPECT_EQ(r1[0], 'q');
  EXPECT_EQ(r1[2], 'q');
  EXPECT_EQ(r1[2968 + 0], 1);  // button 1 of device 0 pressed
  const uint8_t* r2 = &d[2 * kInputRecordSize];
  EXPECT_EQ(r2[2316 + 65], 1);  // released
  EXPECT_EQ(r2[2998], 1);       // wheel up

  // Playback gives the same live state, mouse positions included, and ignores live input.
  std::memset(&g_IOState, 0, sizeof g_IOState);
  std::memset(&g_IOPending, 0, sizeof g_IOPending);
  IO_Init(IORecordOptions{false, true, file});
  EXPECT_TRUE(IO_IsPlayingBack());
  IO_OnKeyDown(90, false);
  IO_OnMouseMove(999, 999);
  IO_StartStep();
  EXPECT_TRUE(IO_Key_CheckPressed(65));
  EXPECT_FALSE(IO_Key_Check(90));
  EXPECT_EQ(g_IOState.mouseX[0], 123);
  EXPECT_EQ(g_IOState.mouseY[0], 45);
  IO_StartStep();
  EXPECT_EQ(IO_GetTypedText(), "q");
  EXPECT_TRUE(IO_Button_CheckPressed(1, 0));
  IO_StartStep();
  EXPECT_TRUE(IO_Key_CheckReleased(65));
  EXPECT_TRUE(IO_Wheel_Up(0));
  // Past the end: held state stays, edges never come back.
  IO_StartStep();
  IO_StartStep();
  EXPECT_FALSE(IO_Wheel_Up(0));
  EXPECT_FALSE(IO_Key_CheckReleased(65));
  EXPECT_TRUE(IO_Button_Check(1, 0));
  EXPECT_EQ(IO_GetTypedText(), "q");
}

TEST_F(IOFixture, PlaybackIsDeterministic) {
  ShellTempDir t;
  std::string file = t / "rec.bin";
  IO_End();
  IO_Init(IORecordOptions{true, false, file});
  // The raw bytes of the live state are kept for each step, so the comparison covers fields that
  // no query function returns.
  std::vector<std::vector<uint8_t>> live;
  for (int step = 0; step < 20; ++step) {
    // The differing periods of 3, 4 and 5 steps make presses, repeats and releases overlap in many
    // ways over keys 37 to 40 and buttons 1 to 3.
    if (step % 3 == 0) IO_OnKeyDown(37 + step % 4, false);
    if (step % 5 == 0) IO_OnKeyUp(37 + (step + 1) % 4);
    if (step % 4 == 1) IO_OnMouseDown(1 + step % 3, step, step * 2);
    if (step % 4 == 3) IO_OnMouseUp(1 + (step - 2) % 3, step, step);
    IO_OnMouseMove(step * 7, step * 3);
    IO_OnChar(uint16_t('a' + step));
    IO_StartStep();
    live.emplace_back(reinterpret_cast<uint8_t*>(&g_IOState), reinterpret_cast<uint8_t*>(&g_IOState) + sizeof g_IOState);
  }
  IO_End();
  // Starting from zero means that a match comes from the file and not from values left by the
  // recording run.
  std::memset(&g_IOState, 0, sizeof g_IOState);
  IO_Init(IORecordOptions{false, true, file});
  for (int step = 0; step < 20; ++step) {
    IO_StartStep();
    std::vector<uint8_t> now(reinterpret_cast<uint8_t*>(&g_IOState), reinterpret_cast<uint8_t*>(&g_IOState) + sizeof g_IOState);
    // Stops at the first step that differs, since later steps build on its state.
    ASSERT_EQ(now, live[size_t(step)]) << "step " << step;
  }
}

TEST_F(IOFixture, PlaybackOfACutRecordAndAMissingFile) {
  ShellTempDir t;
  std::string file = t / "cut.bin";
  // One whole record and the first 100 bytes of a second, zero except for the bytes set below.
  std::vector<uint8_t> bytes(kInputRecordSize + 100, 0);
  bytes[2060 + 66] = 1;   // record 0 holds key 66
  bytes[kInputRecordSize] = 'x';  // record 1: lastChar, then 98 bytes of the text
  bytes[kInputRecordSize + 2] = 'y';
  WriteText(file, std::string(bytes.begin(), bytes.end()));
  IO_End();
  IO_Init(IORecordOptions{false, true, file});
  IO_StartStep();
  EXPECT_TRUE(IO_Key_Check(66));
  IO_StartStep();
  // The part of the cut record that exists is still applied: two bytes of last character and the
  // start of the text.
  EXPECT_EQ(IO_GetLastChar(), 'x');
  EXPECT_EQ(IO_GetTypedText(), "y");
  EXPECT_TRUE(IO_Key_Check(66));  // fields after the cut keep their values

  IO_End();
  std::memset(&g_IOState, 0, sizeof g_IOState);
  // With a missing file the layer still counts as playing back, so the key and character sent
  // below are ignored instead of falling through as live input.
  IO_Init(IORecordOptions{false, true, t / "missing.bin"});
  IO_OnKeyDown(65, false);
  IO_OnChar('a');
  IO_StartStep();
  EXPECT_FALSE(IO_Key_Check(65));
  EXPECT_EQ(IO_GetTypedText(), "");
  EXPECT_FALSE(IO_IsRecording());

  // -record with an existing file empties it even when no step runs.
  WriteText(t / "old.bin", "previous");
  IO_End();
  IO_Init(IORecordOptions{true, false, t / "old.bin"});
  IO_End();
  EXPECT_EQ(ReadBytes(t / "old.bin").size(), 0u);
  // The file is empty by now, yet playback is still reported as on.
  IO_Init(IORecordOptions{true, true, t / "old.bin"});  // playback wins
  EXPECT_FALSE(IO_IsRecording());
  EXPECT_TRUE(IO_IsPlayingBack());
}
