// Keyboard and mouse state, virtual keys and the input recording file.
#include "runner/shell/IO_Main.h"

#include "platform/sys/LoadSave.h"
#include "platform/window/Window.h"
#include "runner/core/Support/IniFile.h"
#include "runner/core/Support/Text.h"
#include "runner/shell/Shell_Services.h"

#include <bit>
#include <cstring>

// Collects keyboard, mouse and wheel events as they arrive and turns them into a per-step snapshot
// that the query functions read. Event handlers write to g_IOPending; IO_StartStep clears the
// one-step edges in g_IOState, then either fills the snapshot from the recording or merges the
// pending events, gamepad update and virtual keys into it, and records the result last. IO_Init
// has to run first, since it sets the identity key map, opens the recording file and allocates the
// virtual key table. Setters that must outlast the next transfer write both the snapshot and the
// pending copy.
static_assert(std::endian::native == std::endian::little, "input records are stored in memory order");

IOState g_IOState;
IOPendingState g_IOPending;
// Number of units before the terminator in the typed text. IO_OnChar appends to the pending buffer
// at this index, so code that replaces the text must update it too.
int32_t g_IOTypedLength = 0;
PointerRecord g_PointerBlock[kPointerRecords];
PointerRecord g_PointerBlockCopy[kPointerRecords];

namespace {
FILE* g_recordFile = nullptr;
bool g_recording = false;
bool g_playingBack = false;
// True until the first IO_TransferPending, which copies the snapshot into the pending state before
// the usual opposite copy.
bool g_firstTransfer = true;
VirtualKeyRecord* g_virtualKeys = nullptr;

bool ValidButton(int button, int device) { return button >= 1 && button <= 3 && device >= 0 && device < kIODevices; }
bool ValidKey(int key) { return key >= 0 && key < 256; }

// Applies the key map to codes 0 to 255. Larger codes pass through unchanged and negative ones
// become -1, so callers must still check the result with ValidKey before indexing.
int MapKey(int code) {
  if (code < 0) return -1;
  return code < 256 ? g_IOState.keyMap[code] : code;
}

// Appends the value's bytes in memory order, which is why the build insists on a little-endian
// machine.
template <typename T>
void Put(std::vector<uint8_t>& out, T v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

template <typename T>
bool Get(const uint8_t* data, size_t size, size_t& pos, T& v) {
  // Testing pos against size first keeps the unsigned subtraction from wrapping. On failure
  // neither pos nor v changes.
  if (pos > size || size - pos < sizeof(T)) return false;
  std::memcpy(&v, data + pos, sizeof(T));
  pos += sizeof(T);
  return true;
}
}  // namespace

bool IO_Key_Check(int key) { return ValidKey(key) && g_IOState.keyDown[key]; }
bool IO_Key_CheckPressed(int key) { return ValidKey(key) && g_IOState.keyPressed[key]; }
bool IO_Key_CheckReleased(int key) { return ValidKey(key) && g_IOState.keyReleased[key]; }

// Clears the pending copy as well, or the next transfer would bring the key back. A repeat event
// with wasDown set then marks the key down again without a new pressed edge.
void IO_Key_Clear(int key) {
  if (!ValidKey(key)) return;
  g_IOState.keyDown[key] = g_IOState.keyPressed[key] = g_IOState.keyReleased[key] = 0;
  g_IOPending.keyDown[key] = g_IOPending.keyPressed[key] = g_IOPending.keyReleased[key] = 0;
}

int IO_GetCurrentKey() { return g_IOState.keyboardKey; }
// Changes the snapshot only, so the next transfer replaces the value with the pending key.
void IO_SetCurrentKey(int key) {
  if (ValidKey(key)) g_IOState.keyboardKey = key;
}

int IO_GetLastKey() { return g_IOState.lastKey; }
void IO_SetLastKey(int key) {
  g_IOState.lastKey = key;
  g_IOPending.lastKey = key;
  // The current key also drops to 0 at the next transfer, unless a key event comes first.
  g_IOPending.keyboardKey = 0;
}

int IO_GetLastChar() { return g_IOState.lastChar; }
void IO_SetLastChar(uint8_t byte) {
  // The byte is sign-extended to 16 bits: 0x41 stays 0x0041, but 0xE9 becomes 0xFFE9.
  uint16_t unit = uint16_t(int16_t(int8_t(byte)));
  g_IOState.lastChar = unit;
  g_IOPending.lastChar = unit;
}

// Encodes each 16-bit unit on its own and stops at the first zero unit or at the end of the
// buffer.
std::string IO_GetTypedText() {
  std::string out;
  for (int i = 0; i < kTypedTextUnits && g_IOState.typedText[i]; ++i) {
    char bytes[4];
    char* end = bytes;
    UTF8_PutChar(&end, g_IOState.typedText[i]);
    out.append(bytes, size_t(end - bytes));
  }
  return out;
}

// Decodes UTF-8 into 16-bit units, cutting the text to leave room for the terminator; null gives
// empty text. The bytes C3 A9, for example, give (3 << 6) | 0x29 = 0xE9. The continuation checks
// short-circuit, so a sequence cut off by the terminator is not read past it.
void IO_SetTypedText(const char* text) {
  int n = 0;
  if (text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && n < kTypedTextUnits - 1) {
      uint16_t u;
      if (*p < 0x80) {
        u = *p++;
      } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
        u = uint16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
        p += 2;
      } else if ((*p & 0xF0) == 0xE0 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        u = uint16_t(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        p += 3;
      } else {
        // Skipping a single byte lets decoding resume at the next valid lead byte. A four-byte
        // character is dropped whole this way, because its continuation bytes also land here.
        ++p;  // not a character of 1 to 3 bytes
        continue;
      }
      g_IOState.typedText[n++] = u;
    }
  }
  g_IOState.typedText[n] = 0;
  g_IOTypedLength = n;
  // Without this copy the next transfer would overwrite the new text with the old pending text.
  std::memcpy(g_IOPending.typedText, g_IOState.typedText, sizeof g_IOPending.typedText);
}

int IO_GetMouseButton(int device) { return device >= 0 && device < kIODevices ? g_IOState.button[device] : 0; }
// Buttons outside 1 to 3, including 0, are ignored, so this cannot reset the value to none. For
// device 0 the next transfer replaces it.
void IO_SetMouseButton(int button, int device) {
  if (ValidButton(button, device)) g_IOState.button[device] = button;
}
int IO_GetMouseLastButton(int device) {
  return device >= 0 && device < kIODevices ? g_IOState.lastButton[device] : 0;
}
void IO_SetMouseLastButton(int button, int device) {
  if (ValidButton(button, device)) g_IOState.lastButton[device] = button;
}

bool IO_Button_Check(int button, int device) {
  return ValidButton(button, device) && g_IOState.buttonDown[device][button - 1];
}
bool IO_Button_CheckPressed(int button, int device) {
  return ValidButton(button, device) && g_IOState.buttonPressed[device][button - 1];
}
bool IO_Button_CheckReleased(int button, int device) {
  return ValidButton(button, device) && g_IOState.buttonReleased[device][button - 1];
}
bool IO_Wheel_Up(int device) { return device >= 0 && device < kIODevices && g_IOState.wheelUp[device]; }
bool IO_Wheel_Down(int device) { return device >= 0 && device < kIODevices && g_IOState.wheelDown[device]; }

void IO_Button_Clear(int button, int device) {
  if (!ValidButton(button, device)) return;
  int b = button - 1;
  g_IOState.buttonDown[device][b] = g_IOState.buttonPressed[device][b] = g_IOState.buttonReleased[device][b] = 0;
  // Pending mouse state exists for device 0 only; other devices have just the snapshot.
  if (device == 0) g_IOPending.buttonDown[b] = g_IOPending.buttonPressed[b] = g_IOPending.buttonReleased[b] = 0;
}

int IO_GetKeyMap(int key) { return ValidKey(key) ? g_IOState.keyMap[key] : key; }
void IO_SetKeyMap(int key, int value) {
  if (ValidKey(key)) g_IOState.keyMap[key] = value;
}
void IO_ResetKeyMap() {
  for (int i = 0; i < 256; ++i) g_IOState.keyMap[i] = i;
}

// Records a key press in the pending state. The pressed edge is set only if neither the pending
// state nor the caller's wasDown says the key was already down, so auto-repeat gives no further
// edges.
void IO_OnKeyDown(int code, bool wasDown) {
  int k = MapKey(code);
  if (!ValidKey(k)) return;
  // Remembers the key held before this one, so that IO_OnKeyUp can fall back to it.
  g_IOPending.previousKey = g_IOPending.keyboardKey;
  g_IOPending.lastKey = k;
  g_IOPending.keyboardKey = k;
  if (!g_IOPending.keyDown[k] && !wasDown) g_IOPending.keyPressed[k] = 1;
  g_IOPending.keyDown[k] = 1;
}

void IO_OnKeyUp(int code) {
  int k = MapKey(code);
  if (!ValidKey(k)) return;
  // Releasing the current key returns to the previous one if that is still down: hold 65, press
  // 66, release 66, and 65 is current again. The prev != k test is needed because a repeat event
  // makes the previous key equal to k, whose down flag is not cleared until below.
  if (k == g_IOPending.keyboardKey) {
    int prev = g_IOPending.previousKey;
    g_IOPending.keyboardKey = (ValidKey(prev) && g_IOPending.keyDown[prev] && prev != k) ? prev : 0;
  }
  g_IOPending.keyDown[k] = 0;
  // The pressed edge is left alone, so a key tapped between two transfers reports both pressed and
  // released while its down flag is 0.
  g_IOPending.keyReleased[k] = 1;
}

void IO_OnChar(uint16_t unit) {
  g_IOPending.lastChar = unit;
  // When the text is full, its last unit moves to the front and typing goes on from there. At
  // length 1023, unit 1022 becomes unit 0 and the new character is stored at index 1.
  if (g_IOTypedLength >= 1023) {
    g_IOPending.typedText[0] = g_IOPending.typedText[g_IOTypedLength - 1];
    g_IOPending.typedText[1] = 0;
    g_IOTypedLength = 1;
  }
  // Unit 8 removes the last typed unit. It has to be tested before the check below, which discards
  // all units under 32; those still reach lastChar.
  if (unit == 8) {
    if (g_IOTypedLength > 0) {
      --g_IOTypedLength;
      g_IOPending.typedText[g_IOTypedLength] = 0;
    }
    return;
  }
  if (unit < 32) return;
  g_IOPending.typedText[g_IOTypedLength++] = unit;
  g_IOPending.typedText[g_IOTypedLength] = 0;
}

void IO_OnMouseDown(int button, int x, int y) {
  if (button < 1 || button > 3) return;
  g_IOPending.button = button;
  g_IOPending.lastButton = button;
  if (!g_IOPending.buttonDown[button - 1]) g_IOPending.buttonPressed[button - 1] = 1;
  g_IOPending.buttonDown[button - 1] = 1;
  // The high bit of the status marks the pointer as down, and IO_OnMouseUp writes 0 to end that.
  // The third field is carried over from the old record.
  if (button == 1) g_PointerBlock[0] = PointerRecord{0x80000003u, x, y, g_PointerBlock[0].third, 0};
}

void IO_OnMouseUp(int button, int x, int y) {
  if (button < 1 || button > 3) return;
  g_IOPending.button = 0;
  g_IOPending.buttonDown[button - 1] = 0;
  // Withdraws a press that has not been transferred yet, so only the release edge remains.
  g_IOPending.buttonPressed[button - 1] = 0;
  g_IOPending.buttonReleased[button - 1] = 1;
  if (button == 1) g_PointerBlock[0] = PointerRecord{0, x, y, g_PointerBlock[0].third, 0};
}

void IO_OnMouseMove(int x, int y) {
  g_IOPending.mouseX = x;
  g_IOPending.mouseY = y;
}

void IO_OnWheelUp() { g_IOPending.wheelUp = 1; }
void IO_OnWheelDown() { g_IOPending.wheelDown = 1; }

// Clears snapshot and pending state together, since clearing one side alone would let the next
// transfer restore the keys. The pending previousKey may keep an old value, but IO_OnKeyUp ignores
// it unless that key is down again.
void IO_ClearKeys() {
  g_IOState.keyboardKey = g_IOState.lastKey = 0;
  g_IOState.lastChar = 0;
  g_IOPending.keyboardKey = g_IOPending.lastKey = 0;
  g_IOPending.lastChar = 0;
  std::memset(g_IOState.keyDown, 0, 256);
  std::memset(g_IOState.keyPressed, 0, 256);
  std::memset(g_IOState.keyReleased, 0, 256);
  std::memset(g_IOPending.keyDown, 0, 256);
  std::memset(g_IOPending.keyPressed, 0, 256);
  std::memset(g_IOPending.keyReleased, 0, 256);
}

// Resets keys, typed text and the mouse state of device 0. Zeroing the first text unit is enough,
// because readers stop at the first zero and IO_OnChar rewrites the terminator after each append.
void IO_Clear() {
  g_IOState.typedText[0] = 0;
  g_IOPending.typedText[0] = 0;
  g_IOTypedLength = 0;
  IO_ClearKeys();
  g_IOState.button[0] = g_IOState.lastButton[0] = 0;
  g_IOState.wheelUp[0] = g_IOState.wheelDown[0] = 0;
  std::memset(g_IOState.buttonDown[0], 0, 3);
  std::memset(g_IOState.buttonPressed[0], 0, 3);
  std::memset(g_IOState.buttonReleased[0], 0, 3);
  g_IOPending.button = g_IOPending.lastButton = 0;
  g_IOPending.wheelUp = g_IOPending.wheelDown = 0;
  std::memset(g_IOPending.buttonDown, 0, 3);
  std::memset(g_IOPending.buttonPressed, 0, 3);
  std::memset(g_IOPending.buttonReleased, 0, 3);
}

void IO_Init(const IORecordOptions& opts) {
  // A new game starts with no pointer down and no virtual key touched, as in a fresh process.
  std::memset(g_PointerBlock, 0, sizeof g_PointerBlock);
  std::memset(g_PointerBlockCopy, 0, sizeof g_PointerBlockCopy);
  g_IOState.virtualHitMask = 0;
  IO_Clear();
  // The identity map is required for key events to reach their own slots; an all-zero map would
  // send each code to key 0.
  IO_ResetKeyMap();
  g_recording = opts.record;
  g_playingBack = opts.playback;
  if ((opts.record || opts.playback) && !opts.file.empty()) {
    const char* mode = "w+b";
    if (g_playingBack) {
      // Playback wins when both options are set. The file is then opened read-only, so the
      // recording is not truncated by the "w+b" mode.
      g_recording = false;
      mode = "rb";
    }
    if (g_recordFile) std::fclose(g_recordFile);
    g_recordFile = File_OpenUTF8(opts.file, mode);
    if (g_recordFile) std::setvbuf(g_recordFile, nullptr, _IONBF, 0);
  } else if (g_playingBack) {
    g_recording = false;
  }
  delete[] g_virtualKeys;
  // The trailing parentheses zero the records, so each slot starts with flags 0, which
  // IO_VirtualKey_FindFree treats as free.
  g_virtualKeys = new VirtualKeyRecord[kVirtualKeys]();
  for (int i = 0; i < kVirtualKeys; ++i) g_virtualKeys[i].index = int16_t(i);
}

void IO_End() {
  if (g_ShellServices.io.gamepadShutdown) g_ShellServices.io.gamepadShutdown();
  if (g_recordFile) std::fclose(g_recordFile);
  // Nulling both pointers lets later record, playback and virtual key calls return early, and
  // keeps a second call from closing or freeing twice.
  g_recordFile = nullptr;
  delete[] g_virtualKeys;
  g_virtualKeys = nullptr;
}

bool IO_IsRecording() { return g_recording; }
bool IO_IsPlayingBack() { return g_playingBack; }

// Appends one fixed-size record with no header: the typed text plus 984 bytes of other fields. The
// order and sizes must match IO_PlaybackStep exactly, with released flags before pressed ones. The
// 30-byte blocks hold three buttons for each of ten devices.
void IO_RecordStep() {
  FILE* f = g_recordFile;
  if (!f) return;
  IOState& s = g_IOState;
  std::fwrite(&s.lastChar, 2, 1, f);
  std::fwrite(s.typedText, 2 * kTypedTextUnits, 1, f);
  std::fwrite(&s.lastKey, 4, 1, f);
  std::fwrite(&s.keyboardKey, 4, 1, f);
  std::fwrite(s.keyDown, 256, 1, f);
  std::fwrite(s.keyReleased, 256, 1, f);
  std::fwrite(s.keyPressed, 256, 1, f);
  std::fwrite(s.lastButton, 40, 1, f);
  std::fwrite(s.button, 40, 1, f);
  std::fwrite(s.buttonDown, 30, 1, f);
  std::fwrite(s.buttonReleased, 30, 1, f);
  std::fwrite(s.buttonPressed, 30, 1, f);
  std::fwrite(s.wheelUp, 10, 1, f);
  std::fwrite(s.wheelDown, 10, 1, f);
  std::fwrite(s.cursorScreen, 8, 1, f);
  std::fwrite(&s.mouseCopyX, 4, 1, f);
  std::fwrite(&s.mouseCopyY, 4, 1, f);
  // Flushing after each step means a run that ends abruptly still leaves the steps written so far.
  std::fflush(f);
}

void IO_PlaybackStep() {
  FILE* f = g_recordFile;
  // The end-of-file flag is set only once a read has run past the end. After the last full record,
  // one more call therefore reads nothing and leaves the fields as they were; later calls return
  // here, with held keys still down.
  if (!f || std::feof(f)) return;
  IOState& s = g_IOState;
  // Each field is read as one block; a record cut short fills its fields up to the end.
  auto rd = [f](void* p, size_t n) { return std::fread(p, 1, n, f); };
  rd(&s.lastChar, 2);
  rd(s.typedText, 2 * kTypedTextUnits);
  rd(&s.lastKey, 4);
  rd(&s.keyboardKey, 4);
  rd(s.keyDown, 256);
  rd(s.keyReleased, 256);
  rd(s.keyPressed, 256);
  rd(s.lastButton, 40);
  rd(s.button, 40);
  rd(s.buttonDown, 30);
  rd(s.buttonReleased, 30);
  rd(s.buttonPressed, 30);
  rd(s.wheelUp, 10);
  rd(s.wheelDown, 10);
  rd(s.cursorScreen, 8);
  size_t nx = rd(&s.mouseCopyX, 4);
  size_t ny = rd(&s.mouseCopyY, 4);
  // The positions the game reads follow the recording too, so a run replays exactly.
  if (nx == 4) s.mouseX[0] = s.mouseCopyX;
  if (ny == 4) s.mouseY[0] = s.mouseCopyY;
  // Forces a terminator on text that came from the file, then recounts the length so that it
  // agrees with the buffer.
  s.typedText[kTypedTextUnits - 1] = 0;
  int n = 0;
  while (n < kTypedTextUnits - 1 && s.typedText[n]) ++n;
  g_IOTypedLength = n;
}

// Merges the events gathered since the last call into the snapshot. Down flags and current values
// are copied, edges are added, and the pending edges are then cleared so that each is delivered
// once.
void IO_TransferPending() {
  IOState& s = g_IOState;
  IOPendingState& p = g_IOPending;
  // Seeds the pending state from the snapshot, so that values set there before the first step are
  // not wiped by the copies below.
  if (g_firstTransfer) {
    g_firstTransfer = false;
    std::memcpy(p.typedText, s.typedText, sizeof p.typedText);
    p.lastKey = s.lastKey;
    p.lastChar = s.lastChar;
    std::memcpy(p.keyDown, s.keyDown, 256);
    p.lastButton = s.lastButton[0];
    p.button = s.button[0];
    p.keyboardKey = s.keyboardKey;
    std::memcpy(p.keyReleased, s.keyReleased, 256);
    std::memcpy(p.keyPressed, s.keyPressed, 256);
    std::memcpy(p.buttonDown, s.buttonDown[0], 3);
    std::memcpy(p.buttonPressed, s.buttonPressed[0], 3);
    std::memcpy(p.buttonReleased, s.buttonReleased[0], 3);
    p.wheelUp = s.wheelUp[0];
    p.wheelDown = s.wheelDown[0];
  }
  int cx = 0, cy = 0;
  auto cursor = g_ShellServices.io.cursorScreenPosition ? g_ShellServices.io.cursorScreenPosition : zb::window::GetCursorScreenPosition;
  // If the cursor position cannot be read, the last known one stays.
  if (cursor(cx, cy)) {
    s.cursorScreen[0] = cx;
    s.cursorScreen[1] = cy;
  }
  s.mouseX[0] = s.mouseCopyX = g_PointerBlock[0].x = p.mouseX;
  s.mouseY[0] = s.mouseCopyY = g_PointerBlock[0].y = p.mouseY;
  g_PointerBlock[0].fourth = 0;
  // Keys 160 and 161 are polled on each transfer, and whatever events stored for them is
  // overwritten. Edges come from comparing the poll with the snapshot's previous down flag, so
  // this must run before keyDown is copied below: held over two steps gives pressed 1, then 0.
  for (int k = 160; k <= 161; ++k) {
    bool held = g_ShellServices.io.isKeyHeld ? g_ShellServices.io.isKeyHeld(k) : zb::window::IsKeyHeld(k);
    if (held) {
      p.keyPressed[k] = s.keyDown[k] != 1;
      p.keyDown[k] = 1;
      p.keyReleased[k] = 0;
    } else {
      p.keyReleased[k] = s.keyDown[k] != 0;
      p.keyDown[k] = 0;
      p.keyPressed[k] = 0;
    }
  }
  std::memcpy(s.typedText, p.typedText, sizeof s.typedText);
  s.keyboardKey = p.keyboardKey;
  s.lastKey = p.lastKey;
  s.lastChar = p.lastChar;
  std::memcpy(s.keyDown, p.keyDown, 256);
  // Edges are only ever set here, never cleared, so a direct call without IO_StartStep keeps those
  // already in the snapshot.
  for (int k = 0; k < 256; ++k) {
    if (p.keyPressed[k]) s.keyPressed[k] = 1;
    if (p.keyReleased[k]) s.keyReleased[k] = 1;
  }
  s.button[0] = p.button;
  s.lastButton[0] = p.lastButton;
  std::memcpy(s.buttonDown[0], p.buttonDown, 3);
  s.wheelUp[0] = p.wheelUp;
  s.wheelDown[0] = p.wheelDown;
  for (int b = 0; b < 3; ++b) {
    if (p.buttonPressed[b]) s.buttonPressed[0][b] = 1;
    if (p.buttonReleased[b]) s.buttonReleased[0][b] = 1;
  }
  // Down flags are not cleared with the edges, because they must hold until the matching release
  // event arrives.
  std::memset(p.keyPressed, 0, 256);
  std::memset(p.keyReleased, 0, 256);
  p.wheelUp = p.wheelDown = 0;
  std::memset(p.buttonPressed, 0, 3);
  std::memset(p.buttonReleased, 0, 3);
}

// Hit-tests active pointers against the virtual keys and merges the result into the normal key and
// button flags. It must follow IO_TransferPending, which overwrites the down flags, so a held
// virtual key has to be merged again each step. Only the first 32 slots take part, because the
// hits are kept in a 32-bit mask.
void IO_UpdateVirtualKeys() {
  if (!g_virtualKeys) return;
  uint32_t hits = 0;
  for (int r = 0; r < kPointerRecords; ++r) {
    PointerRecord& pr = g_PointerBlockCopy[r];
    if (!(pr.status & 0x80000000u)) continue;
    int gx = pr.x, gy = pr.y;
    if (g_ShellServices.io.windowToGui) g_ShellServices.io.windowToGui(pr.x, pr.y, gx, gy);
    for (int i = 0; i < 32; ++i) {
      const VirtualKeyRecord& vk = g_virtualKeys[i];
      // The right and bottom edges are exclusive, so a key from x 10 to 60 is hit at 10 through
      // 59.
      if ((vk.flags & 1) && gx >= vk.x1 && gx < vk.x2 && gy >= vk.y1 && gy < vk.y2) hits |= 1u << i;
    }
    // Uses up the record, so it counts again only after its status has been set anew.
    pr.status = 0;
  }
  // Bits that differ from the last step are edges. For slot 3, touching gives 0 ^ 8 = 8 and sets
  // pressed; staying on it gives 8 ^ 8 = 0 and sets down; letting go gives 8 ^ 0 = 8 and sets
  // released.
  uint32_t changed = g_IOState.virtualHitMask ^ hits;
  for (int i = 0; i < 32; ++i) {
    const VirtualKeyRecord& vk = g_virtualKeys[i];
    if (!(vk.flags & 1)) continue;
    bool now = (hits >> i) & 1, edge = (changed >> i) & 1;
    uint8_t *pressed, *down, *released;
    // A nonzero key takes precedence; the button, on device 0, is used only when the key is 0.
    // Out-of-range values are skipped before they can index the arrays.
    if (vk.key != 0) {
      if (vk.key < 0 || vk.key > 255) continue;
      pressed = &g_IOState.keyPressed[vk.key];
      down = &g_IOState.keyDown[vk.key];
      released = &g_IOState.keyReleased[vk.key];
    } else {
      if (vk.button < 1 || vk.button > 3) continue;
      pressed = &g_IOState.buttonPressed[0][vk.button - 1];
      down = &g_IOState.buttonDown[0][vk.button - 1];
      released = &g_IOState.buttonReleased[0][vk.button - 1];
    }
    *pressed |= uint8_t(now && edge);
    *down |= uint8_t(now && !edge);
    *released |= uint8_t(!now && edge);
  }
  g_IOState.virtualHitMask = hits;
}

// Begins a step by dropping the previous step's edges, which both paths below rely on: the
// transfer only adds edges, and playback past the end changes nothing.
void IO_StartStep() {
  IOState& s = g_IOState;
  std::memset(s.keyReleased, 0, 256);
  std::memset(s.keyPressed, 0, 256);
  std::memset(s.wheelUp, 0, sizeof s.wheelUp);
  std::memset(s.wheelDown, 0, sizeof s.wheelDown);
  std::memset(s.buttonPressed, 0, sizeof s.buttonPressed);
  std::memset(s.buttonReleased, 0, sizeof s.buttonReleased);
  if (g_playingBack) {
    IO_PlaybackStep();
  } else {
    IO_TransferPending();
    if (g_ShellServices.io.gamepadUpdate) g_ShellServices.io.gamepadUpdate();
    IO_UpdateVirtualKeys();
  }
  // Recording comes last so that the file also holds the virtual key results.
  if (g_recording) IO_RecordStep();
}

VirtualKeyRecord* IO_VirtualKeys() { return g_virtualKeys; }

int IO_VirtualKey_FindFree() {
  if (!g_virtualKeys) return -1;
  for (int i = 0; i < kVirtualKeys; ++i)
    if (g_virtualKeys[i].flags == 0) return i;
  return -1;
}

void IO_VirtualKey_Delete(int index) {
  // Only the flags are reset; the other fields stay until the slot is reused.
  if (g_virtualKeys && index >= 0 && index < kVirtualKeys) g_virtualKeys[index].flags = 0;
}

void IO_VirtualKey_ClearAll() {
  if (!g_virtualKeys) return;
  for (int i = 0; i < kVirtualKeys; ++i) g_virtualKeys[i].flags = 0;
}

// Writes the mark 851, a count and 44 bytes per record, so 128 records take 8 + 128 * 44 = 5640
// bytes. Without a table the count is 0. The field order must match IO_VirtualKey_Load.
void IO_VirtualKey_Save(std::vector<uint8_t>& out) {
  Put<int32_t>(out, 851);
  int count = g_virtualKeys ? kVirtualKeys : 0;
  Put<int32_t>(out, count);
  for (int i = 0; i < count; ++i) {
    const VirtualKeyRecord& r = g_virtualKeys[i];
    Put<int16_t>(out, r.flags);
    Put<int16_t>(out, r.index);
    for (int32_t v : {r.x1, r.y1, r.x2, r.y2, r.w, r.h, r.u, r.v, r.key, r.button}) Put<int32_t>(out, v);
  }
}

// Parses into a temporary list and touches the table and pos only when all of it has been read, so
// a failed load changes neither. Slots beyond the loaded count keep their contents.
bool IO_VirtualKey_Load(const uint8_t* data, size_t size, size_t& pos) {
  size_t p = pos;
  int32_t mark = 0, count = 0;
  if (!Get(data, size, p, mark) || mark != 851) return false;
  if (!Get(data, size, p, count) || count < 0) return false;
  // Records beyond the 128 allocated ones are read past and dropped.
  std::vector<VirtualKeyRecord> recs;
  for (int32_t i = 0; i < count; ++i) {
    VirtualKeyRecord r{};
    int32_t* fields[] = {&r.x1, &r.y1, &r.x2, &r.y2, &r.w, &r.h, &r.u, &r.v, &r.key, &r.button};
    if (!Get(data, size, p, r.flags) || !Get(data, size, p, r.index)) return false;
    for (int32_t* f : fields)
      if (!Get(data, size, p, *f)) return false;
    if (i < kVirtualKeys) recs.push_back(r);
  }
  if (!g_virtualKeys) return false;
  for (size_t i = 0; i < recs.size(); ++i) {
    // The slot number replaces the stored index, so index and position agree.
    recs[i].index = int16_t(i);
    g_virtualKeys[i] = recs[i];
  }
  pos = p;
  return true;
}

// Adds the keys listed in the ini file to free slots, keeping existing ones. Sections are numbered
// by n, not by slot. With no free slot or no table, the remaining entries are skipped.
void IO_VirtualKey_LoadIni(const IniFile& ini) {
  int count = ini.ReadInt("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
  ini.ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", "");
  for (int n = 0; n < count; ++n) {
    int idx = IO_VirtualKey_FindFree();
    if (idx < 0) continue;
    std::string sec = "IO_BUTTON_" + std::to_string(n);
    VirtualKeyRecord& r = g_virtualKeys[idx];
    r.x1 = ini.ReadInt(sec, "X", 0);
    r.y1 = ini.ReadInt(sec, "Y", 0);
    r.w = ini.ReadInt(sec, "W", 0);
    r.h = ini.ReadInt(sec, "H", 0);
    r.u = ini.ReadInt(sec, "U", 0);
    r.v = ini.ReadInt(sec, "V", 0);
    r.x2 = r.x1 + r.w;
    r.y2 = r.y1 + r.h;
    std::string key = ini.ReadString(sec, "KEY", "");
    r.key = 0;
    // VK_ names are looked up as constants, blank or MB_ values leave the key at 0 so that BUTTON
    // applies, and other text uses its first byte, so "A" gives 65.
    if (key.compare(0, 3, "VK_") == 0) {
      double v = 0;
      if (g_ShellServices.io.findConstant && g_ShellServices.io.findConstant(key.c_str(), v)) r.key = int32_t(int64_t(v)) & 0xFF;
    } else if (key.compare(0, 3, "MB_") == 0 || key.empty() || key[0] == ' ' || key[0] == '\t' ||
               key[0] == '\r' || key[0] == '\n') {
      r.key = 0;
    } else {
      r.key = uint8_t(key[0]);
    }
    std::string button = ini.ReadString(sec, "BUTTON", "");
    r.button = 0;
    if (button.compare(0, 3, "MB_") == 0) {
      double v = 0;
      if (g_ShellServices.io.findConstant && g_ShellServices.io.findConstant(button.c_str(), v)) r.button = int32_t(int64_t(v)) & 0xFF;
    }
    // Claims the slot, so the next search moves on. Bit 1 makes the key respond to pointers; bit
    // 2, which makes IO_DrawVirtualKeys draw it, stays off.
    r.flags = 1;
  }
}

bool IO_VirtualKeysShown() {
  if (!g_virtualKeys) return false;
  for (int i = 0; i < kVirtualKeys; ++i)
    if (g_virtualKeys[i].flags & 2) return true;
  return false;
}

// Scales key rectangles from GUI size to the client area inside the margins ox and oy. With GUI
// width 640, client width 1280 and ox 40, x 320 becomes 0.5 * 1200 + 40 = 640. A negative GUI size
// means the client size, and zero draws nothing because it would be a divisor.
void IO_DrawVirtualKeys(int guiW, int guiH, int clientW, int clientH, int ox, int oy,
                        void (*quad)(float x1, float y1, float x2, float y2)) {
  if (!quad || !IO_VirtualKeysShown()) return;
  if (guiW < 0) guiW = clientW;
  if (guiH < 0) guiH = clientH;
  if (guiW == 0 || guiH == 0) return;
  for (int i = 0; i < kVirtualKeys; ++i) {
    const VirtualKeyRecord& r = g_virtualKeys[i];
    if (!(r.flags & 2)) continue;
    float sx = float(clientW - 2 * ox), sy = float(clientH - 2 * oy);
    quad(float(r.x1) / float(guiW) * sx + float(ox), float(r.y1) / float(guiH) * sy + float(oy),
         float(r.x2) / float(guiW) * sx + float(ox), float(r.y2) / float(guiH) * sy + float(oy));
  }
}
