// The debugger link's state and machinery: opening, the per-frame service, pause, the modal thread, tags,
// console capture, picking with the mouse and the small readers and writers of every packet.
#include "runner/networking/Debug_Link.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/sys/SystemInfo.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/core/Platform/Thread.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Function_Services.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/room/Room_Services.h"

// Shared by the main thread and the modal thread; Debug_Close destroys and rebuilds it in place.
DebugLinkState g_DebugLink;

namespace {

// The thread that services the link while a blocking dialog holds the main thread.
struct ModalThread : CThread {
  // Guards `stop`, which the main thread sets and the modal thread reads.
  std::mutex mutex;
  bool stop = false;
};
// Not null from Debug_BeginModal until Debug_EndModal has joined the thread, and so also the sign
// that a modal dialog is being serviced.
ModalThread* s_Modal = nullptr;
// Inside Debug_WaitWhilePaused.
bool s_Waiting = false;
// Console text may come from worker threads' consoles while the main thread sends the capture.
std::mutex s_ConsoleLock;

// Sockets destroyed by a packet's handling are freed only after the pass.
void ProcessServer() {
  if (!g_DebugLink.server) return;
  Network_EnterUpdate();
  g_DebugLink.server->Process();
  Network_LeaveUpdate();
}

// Makes one pass at once, then one about every 16 ms. The lock is held only for the look at
// `stop`, so Debug_EndModal can set it while a pass is under way.
int32_t ModalThreadMain(CThread* thread) {
  auto* t = static_cast<ModalThread*>(thread);
  ProcessServer();
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(t->mutex);
      if (t->stop) return 0;
    }
    Thread_SleepMs(16);
    ProcessServer();
  }
}

void DestroyServer() {
  if (g_DebugLink.server) g_DebugLink.server->DestroyClients();
  delete g_DebugLink.server;
  g_DebugLink.server = nullptr;
}

// The frame's timing sample: the time since the previous one, in milliseconds.
void TakeTimingSample(int64_t now) {
  DebugLinkState& s = g_DebugLink;
  // The clock is in microseconds: a gap of 16667 gives 16.667 ms. The first sample has no
  // predecessor and counts as 0.
  double ms = s.lastSampleTime ? double(now - s.lastSampleTime) / 1000.0 : 0;
  s.lastSampleTime = now;
  if (Debug_Version2()) {
    // Version 2 keeps single samples and drops those past the limit; otherwise only a sum and a
    // count are kept.
    if (int32_t(s.samples.size()) < kDebugTimingSamples) s.samples.push_back(float(ms));
  } else {
    s.sampleSum += ms;
    ++s.sampleCount;
  }
}

// A missing hook counts as not quitting.
bool GameQuitting() { return g_FunctionServices.gameQuitting && g_FunctionServices.gameQuitting(); }

}  // namespace

bool Debug_Version2() { return g_CoreServices.debugVersion2 && g_CoreServices.debugVersion2(); }

int32_t Debug_Open(int32_t port) {
  // A second call opens nothing and returns the port already in use.
  if (g_DebugLink.server) return g_DebugLink.server->main ? g_DebugLink.server->main->port : -1;
  auto* server = new qbServer(false);
  // Both flags are set before Init, which does the listening.
  server->debugger = true;
  server->loopbackOnly = true;
  if (server->Init(0, port, 1) != 0) {
    delete server;
    return -1;
  }
  // The server is published only once Init has succeeded, so a failed open leaves the link's state
  // as it was.
  g_DebugLink.server = server;
  g_DebugLink.consoleCapture = true;
  return server->main->port;
}

void Debug_Close() {
  // The modal thread must be joined first, because it uses the server and the link state torn down
  // below.
  Debug_EndModal();
  DestroyServer();
  Breakpoints_Clear();
  DebugHandles_Clear();
  g_DebuggerConnected = false;
  g_DebugStep = DebugStepState{};
  delete g_DebugLink.watchInstance;
  g_DebugLink.watchInstance = nullptr;
  // Ends the old state and builds a fresh one at the same address, which returns all fields to
  // their defaults.
  g_DebugLink.~DebugLinkState();
  new (&g_DebugLink) DebugLinkState();
}

void Debug_InitRemoteInterface(bool enabled) {
  if (!enabled) return;
  int32_t port = Debug_Open(kDebugLinkPort);
  if (port < 0) ReleaseConsole("Debugger link: cannot listen on 127.0.0.1 port %d\n", kDebugLinkPort);
  else ReleaseConsole("Debugger link: listening on 127.0.0.1 port %d\n", port);
}

// ---------------------------------------------------------------- the service

void Debug_Update() {
  DebugLinkState& s = g_DebugLink;
  if (!s.server) return;
  int64_t now = TimeNowMicros();
  g_DebugLastService = now;
  g_DebugMainLoopStarted = true;
  // Packets are handled between restoring and inserting, so a breakpoint they add or remove is
  // already accounted for when the set goes back in.
  Breakpoints_Restore();
  ProcessServer();
  Breakpoints_Insert();
  if (s.waitForDebugger && !s.paused) {
    s.waitForDebugger = false;
    s.paused = false;
  }
  if (s.announceActive) Debug_AnnouncePing();
  if (s.paused) Debug_PickInstanceAtMouse();
  if (!s.paused) TakeTimingSample(now);
  // Comes after ProcessServer has returned, so the server is not deleted during its own pass.
  // While a debugger is connected the request stays pending for a later frame.
  if (!s.connected && s.quitRequested) {
    ReleaseConsole("Killing debug server\n");
    s.quitRequested = false;
    DestroyServer();
  }
}

bool Debug_IsConnected() { return g_DebugLink.connected; }
bool Debug_IsPaused() { return g_DebugLink.paused; }

void Debug_SetConnected(bool state) {
  g_DebugLink.connected = state;
  // The engine's own flag must change together with the link's.
  g_DebuggerConnected = state;
  if (state) {
    ReleaseConsole("Debugger connected\n");
    return;
  }
  ReleaseConsole("Debugger disconnected\n");
  // Frame limiting comes back on and the profiler goes off, so the game does not keep running
  // under a departed debugger's settings.
  g_DebugLink.frameLimiting = true;
  Profiler::SetEnabled(false);
}

void Debug_SetPaused(bool state) {
  Profiler::SetPaused(state);
  g_DebugLink.paused = state;
  // Forgets the last step position on either change, so a later step does not start from an old
  // line.
  g_DebugStep.line = -1;
  g_DebugStep.position = 0;
  if (!state) zb::window::BringToFront();
}

void Debug_ClearBreakpoints() { Breakpoints_Clear(); }

void DebuggerDestroyIPSocket() {
  DebugLinkState& s = g_DebugLink;
  if (s.announceSocket >= 0) {
    ReleaseConsole("DebuggerDestroyIPSocket %d\n", s.announceSocket);
    Network_Destroy(s.announceSocket);
    // The index is reset so that a repeated call does not destroy a slot that may since belong to
    // another socket.
    s.announceSocket = -1;
  }
  s.announceActive = false;
}

void Debug_AnnouncePing() {
  DebugLinkState& s = g_DebugLink;
  int64_t now = TimeNowMicros();
  // Half a second at least between two announcements. The time is stored before the socket is
  // looked at, so failed attempts keep the same pace.
  if (now - s.lastAnnounce < 500000) return;
  s.lastAnnounce = now;
  ReleaseConsole("PingIP %s Port:%d\n", s.announceAddress.c_str(), s.announcePort);
  if (s.announceSocket < 0 || s.announceSocket >= 1024) return;
  qbSocket* socket = g_SocketSlots[s.announceSocket].socket;
  if (!socket) return;
  int32_t sent = socket->SendTo(s.announceAddress.c_str(), s.announcePort,
                                reinterpret_cast<const uint8_t*>(s.announceText.data()), int32_t(s.announceText.size()), true);
  DebugConsole("---sent= %d\n", sent);
}

void Debug_Send(const DebugPeer& peer, const uint8_t* bytes, int32_t n) {
  // Every byte goes, now or from the socket's queue in later passes; a reply that cannot is reported.
  if (peer.socket && peer.socket->Send(bytes, n) < 0)
    DebugConsole("Debugger link: a reply of %d bytes could not be sent\n", n);
}

// ---------------------------------------------------------------- the server's calls

void Debug_OnDebuggerConnected() {
  // A debugger has found the game, so announcing its address ends here.
  DebuggerDestroyIPSocket();
  Debug_SetConnected(true);
}

void Debug_OnDebuggerPacket(qbSocket* socket, const uint8_t* bytes, int32_t n) {
  // One reply buffer serves all packets and is rewound for each, so a reply must be sent before
  // the next packet is handled.
  g_DebugLink.reply.Seek(0, 0);
  ProcessDebugPacket(DebugPeer{socket, false}, &g_DebugLink.reply, bytes, n);
}

// False while the modal thread exists, during a pause and inside a script frame, so a packet's
// handler does not start game events in the middle of other code.
bool Debug_MayRaiseEvents() { return !s_Modal && !s_Waiting && !g_CurrentVMFrame; }

// Lets the game run on without a debugger: with the pause lifted, a loop in Debug_WaitWhilePaused
// sees `paused` false and returns.
void Debug_OnDebuggerGone() {
  Debug_ClearBreakpoints();
  Debug_SetPaused(false);
  Debug_SetConnected(false);
  DebugHandles_Clear();
}

// ---------------------------------------------------------------- modal dialogs and pauses

void Debug_BeginModal() {
  Profiler::SetPaused(true);
  // Calls are not counted: a nested one starts no second thread, and the first Debug_EndModal
  // stops the one there is.
  if (s_Modal) return;
  g_DebugStep.breakRequested = false;
  s_Modal = new ModalThread;
  s_Modal->Start(ModalThreadMain, 0, 1);
}

void Debug_EndModal() {
  Profiler::SetPaused(false);
  if (!s_Modal) return;
  {
    std::lock_guard<std::mutex> lock(s_Modal->mutex);
    s_Modal->stop = true;
  }
  // The lock has to be released by now, because the thread takes it to see `stop`; waiting with it
  // held would never end. The object is deleted only after the thread is gone.
  s_Modal->WaitForExit();
  delete s_Modal;
  s_Modal = nullptr;
}

bool Debug_ModalThreadRunning() { return s_Modal != nullptr; }

// Holds the calling code in place while the link is serviced. True means a step was asked for;
// false means resume, a closed server or a quitting game.
bool Debug_WaitWhilePaused() {
  DebugLinkState& s = g_DebugLink;
  g_DebugStep.breakRequested = false;
  s.paused = true;
  // The destructor clears the flag on each way out of the loop, so Debug_MayRaiseEvents is not
  // left blocked.
  struct Waiting {
    Waiting() { s_Waiting = true; }
    ~Waiting() { s_Waiting = false; }
  } waiting;
  for (;;) {
    Debug_PickInstanceAtMouse();
    g_DebugLastService = TimeNowMicros();
    // The window's messages are still handled here, since the main loop does not run during the
    // pause.
    if (g_FunctionServices.processMessages) g_FunctionServices.processMessages();
    ProcessServer();
    // Tested before `paused`, so a step wins even when the same packet also lifted the pause.
    if (g_DebugStep.mode >= 0) return true;
    if (!s.paused || !s.server || GameQuitting()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// ---------------------------------------------------------------- tags and console text

void Debug_AddTag(uint32_t kind, const char* format, ...) {
  DebugLinkState& s = g_DebugLink;
  if (int32_t(s.tags.size()) >= kDebugTagLimit) {
    // The warning is given once, not for each tag refused after it.
    if (!s.tagLimitWarned) {
      ReleaseConsole("Tag name array exceeds max length of %i per frame (reduce calls to debug_event)\n", kDebugTagLimit);
      s.tagLimitWarned = true;
    }
    return;
  }
  // Longer text is cut to 511 characters and the ending zero.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  text[sizeof text - 1] = 0;
  s.tags.push_back({kind, text});
}

void Debug_AddGameTag(uint32_t kind, const char* text) {
  if (!g_DebugLink.server && !g_DebugLink.connected) return;
  if (!g_Header.version2 || g_Header.debugFlag != 0) return;
  // The text goes through "%s" so that a percent sign in it is not taken as a format.
  Debug_AddTag(kind, "%s", text ? text : "");
}

void Debug_ConsoleAppend(const char* text) {
  DebugLinkState& s = g_DebugLink;
  if (!text) return;
  std::lock_guard<std::mutex> hold(s_ConsoleLock);
  s.consoleExists = true;
  size_t n = std::strlen(text);
  // Text that does not fit is dropped whole, never cut; a shorter one that comes later may still
  // be taken.
  if (s.console.size() + n < size_t(kDebugConsoleCapacity - 1)) s.console.append(text, n);
}

// ---------------------------------------------------------------- picking

void Debug_PickInstanceAtMouse() {
  DebugLinkState& s = g_DebugLink;
  bool down = g_FunctionServices.buttonState && g_FunctionServices.buttonState(0, 1, 0);
  // Only a change of the button counts, and of those only the press, so holding it down does not
  // pick again.
  if (down == s.lastMouseButton) return;
  s.lastMouseButton = down;
  if (!down) return;
  // A press that hits nothing leaves -1, not the previous pick.
  s.pickedInstance = -1;
  const BuiltinHooks& b = g_RoomModuleServices.builtins;
  if (!g_CoreServices.room.firstActive || !b.mouseRoomX || !b.mouseRoomY) return;
  float x = float(b.mouseRoomX()), y = float(b.mouseRoomY());
  // The first hit in the active list wins; drawing depth plays no part.
  for (CInstance* i = g_CoreServices.room.firstActive(); i; i = i->nextActive) {
    if (i->marked || i->deactivated) continue;
    if (i->CollisionPoint(x, y, true)) {
      s.pickedInstance = i->id;
      return;
    }
  }
}

// ---------------------------------------------------------------- names sent, heap

bool Debug_MarkNameSent(int32_t id) {
  DebugLinkState& s = g_DebugLink;
  // True means the name should be sent. Ids outside 0 to 99999, or a missing table, are not
  // tracked and give true each time.
  if (id < 0 || id > 99999 || !s.namesSentExists) return true;
  // Grows a little past the id to save on resizes: id 200 makes 264 entries, the new ones marked
  // unsent.
  if (size_t(id) >= s.namesSent.size()) s.namesSent.resize(size_t(id) + 64, 0);
  if (s.namesSent[size_t(id)]) return false;
  s.namesSent[size_t(id)] = 1;
  return true;
}

uint64_t Debug_GetHeapUsed() { return zb::sys::HeapInUse(); }

// ---------------------------------------------------------------- the reply buffer

int32_t DebugReplyBuffer::Write(int32_t type, const RValue* value) {
  // The size is worked out before writing, so an item is refused whole: at position 98 with limit
  // 100, two bytes fit and four do not.
  int64_t size = 0;
  switch (type) {
    case eBuffer_U8: case eBuffer_S8: case eBuffer_Bool: size = 1; break;
    case eBuffer_U16: case eBuffer_S16: case eBuffer_F16: size = 2; break;
    case eBuffer_U32: case eBuffer_S32: case eBuffer_F32: size = 4; break;
    case eBuffer_F64: case eBuffer_U64: size = 8; break;
    case eBuffer_Text: {
      const char* t = RValue_GetText(value);
      // The text's ending zero is counted too.
      size = int64_t(t ? std::strlen(t) : 0) + 1;
      break;
    }
    default: break;
  }
  // Once set, the flag refuses smaller writes as well, so no later value can slip in behind a
  // missing one.
  if (overflowed || int64_t(position) + size > limit) {
    overflowed = true;
    return -1;
  }
  return MemoryBuffer::Write(type, value);
}

void DebugReplyBuffer::Start(int32_t bytes) {
  limit = bytes;
  overflowed = cut = false;
  Seek(0, 0);
}

void DebugReplyBuffer::Finish() {
  limit = INT32_MAX;
  overflowed = cut = false;
  // Swapping with an empty vector gives back the memory of an unusually large reply; clear() would
  // keep it.
  if (data.capacity() > size_t(kDebugReplyKept)) std::vector<uint8_t>().swap(data);
  Seek(0, 0);
}

void DebugReplyBuffer::DropFrom(int32_t mark) {
  // Writing is possible again from the mark, while `cut` stays set so that Debug_ReplyCut still
  // reports the loss.
  overflowed = false;
  cut = true;
  Seek(0, mark);
}

// The caller notes the position before an item and passes it here after it; an item that
// overflowed is taken back to that mark. Other buffer types have no limit here and keep
// everything.
bool Debug_ReplyKeep(IBuffer* reply, int32_t mark) {
  auto* r = dynamic_cast<DebugReplyBuffer*>(reply);
  if (!r || !r->overflowed) return true;
  r->DropFrom(mark);
  return false;
}

bool Debug_ReplyHasRoom(IBuffer* reply, int64_t bytes) {
  auto* r = dynamic_cast<DebugReplyBuffer*>(reply);
  if (!r) return true;
  // A refusal also marks the reply as overflowed, so Debug_ReplyKeep then drops the item that
  // asked.
  if (r->overflowed || int64_t(r->Position()) + bytes > r->limit) r->overflowed = true;
  return !r->overflowed;
}

bool Debug_ReplyCut(IBuffer* reply) {
  auto* r = dynamic_cast<DebugReplyBuffer*>(reply);
  return r && (r->cut || r->overflowed);
}

// ---------------------------------------------------------------- readers and writers

std::vector<uint8_t> Debug_ReadBytes(IBuffer* b) {
  uint32_t n = Buffer_ReadUInt32Item(b);
  int32_t left = b->BytesLeft();
  // A negative rest would turn into a huge unsigned number in the comparison below and let any
  // length through.
  if (left < 0) left = 0;
  if (n > uint32_t(left)) n = uint32_t(left);
  std::vector<uint8_t> bytes(n);
  RValue v = RValue_Real(0);
  for (uint32_t i = 0; i < n; ++i) {
    b->Read(eBuffer_U8, &v);
    bytes[i] = uint8_t(v.real);
  }
  return bytes;
}

std::string Debug_ReadString(IBuffer* b) {
  std::vector<uint8_t> bytes = Debug_ReadBytes(b);
  std::string text(bytes.begin(), bytes.end());
  // Text ends at its first zero byte, even when the stated length goes on.
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

void Debug_WriteBlob(IBuffer* b, const uint8_t* bytes, uint32_t n) {
  DebugPut_U32(b, n);
  for (uint32_t i = 0; i < n; ++i) DebugPut_U8(b, bytes[i]);
  // Pads to a multiple of four: 5 bytes get 3 zeros, 8 get none. The length sent does not include
  // them.
  for (uint32_t pad = (4 - n % 4) % 4; pad > 0; --pad) DebugPut_U8(b, 0);
}

void Debug_WriteConsoleText(IBuffer* b) {
  DebugLinkState& s = g_DebugLink;
  std::lock_guard<std::mutex> hold(s_ConsoleLock);
  Debug_WriteString(b, s.consoleExists ? s.console.c_str() : "");
  // Cleared under the same lock as the copy, so text appended by another thread lands either in
  // this reply or in the next one.
  s.console.clear();
}

void Debug_WritePendingMessage(IBuffer* b) {
  Debug_WriteString(b, g_DebugLink.pendingMessage.c_str());
  // Emptied once written, so a message goes into one reply only.
  g_DebugLink.pendingMessage.clear();
}
