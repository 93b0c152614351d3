// The debugger link: its state, the per-frame service, pause and step, tags, console capture, the packets
// a debugger sends and the replies the runner gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/RValue.h"

class qbServer;
class qbSocket;
struct CInstance;

// The port the link listens on (127.0.0.1 only) when the runner is started with -debug.
constexpr int32_t kDebugLinkPort = 6510;
constexpr uint32_t kDebugPacketMagic = 0xBE11C0DE;
constexpr int32_t kDebugTagLimit = 4096;
constexpr int32_t kDebugConsoleCapacity = 32768;
constexpr int32_t kDebugTimingSamples = 128;
// The most a reply to a read command may hold, header included (the packet limit).
constexpr int32_t kDebugReplyLimit = 16 * 1024 * 1024;
// The size a reply buffer keeps between replies.
constexpr int32_t kDebugReplyKept = 131072;

// The connection's reply. While a reply has a limit, a write that would pass it is refused and marks the
// reply as overflowed; the writer then takes the unfinished item out again (Debug_ReplyKeep).
struct DebugReplyBuffer : MemoryBuffer {
  int32_t limit = INT32_MAX;
  bool overflowed = false;  // a write was refused since the last item was kept
  bool cut = false;         // an item was left out
  int32_t Write(int32_t type, const RValue* value) override;
  // Rewinds for a new reply that may hold at most `bytes`.
  void Start(int32_t bytes);
  // Gives back the memory of a large reply and lifts the limit.
  void Finish();
  // Takes out what was written from `mark` on, and marks the reply cut.
  void DropFrom(int32_t mark);
};
// After an item written from `mark` on: true when it fits; otherwise it is taken out again, the reply is
// marked cut, and false.
bool Debug_ReplyKeep(IBuffer* reply, int32_t mark);
// Whether the reply has left an item out (or refused a write) since it started.
bool Debug_ReplyCut(IBuffer* reply);
// Whether `bytes` more fit in the reply; when they do not, the reply is marked as overflowed.
bool Debug_ReplyHasRoom(IBuffer* reply, int64_t bytes);
// Writes up to n items with `write`, each kept only while the reply has room; how many were kept.
template <typename WriteItem>
int32_t Debug_WriteItems(IBuffer* reply, int32_t n, WriteItem&& write) {
  int32_t kept = 0;
  for (; kept < n; ++kept) {
    int32_t mark = reply->Position();
    write();
    if (!Debug_ReplyKeep(reply, mark)) break;
  }
  return kept;
}

struct DebugTag {
  uint32_t kind;
  std::string text;
};

// One link per process.
struct DebugLinkState {
  qbServer* server = nullptr;
  bool connected = false;
  bool quitRequested = false;
  bool tagLimitWarned = false;
  bool consoleCapture = false;
  bool waitForDebugger = false;
  bool announceActive = false;
  int32_t announceSocket = -1;
  std::string announceAddress;
  int32_t announcePort = 0;
  std::string announceText = "ZBT:Ping";
  int64_t lastAnnounce = 0;
  bool paused = false;
  bool frameLimiting = true;
  bool breakpointsReceived = false;
  std::vector<float> samples;  // version-2 runtime: at most 128
  double sampleSum = 0;        // older runtime
  int32_t sampleCount = 0;
  int64_t lastSampleTime = 0;
  std::vector<DebugTag> tags;
  std::string console;
  bool consoleExists = false;
  std::string pendingMessage;
  int32_t pickedInstance = -1;
  bool lastMouseButton = false;
  CInstance* watchInstance = nullptr;
  std::vector<uint8_t> namesSent;
  bool namesSentExists = false;
  std::vector<std::string> watchStrings;
  DebugReplyBuffer reply;
};
extern DebugLinkState g_DebugLink;

struct DebugPeer {
  qbSocket* socket;
  bool flag;
};

// Opens the link on 127.0.0.1 at the port (0: one the system picks); gives the port or -1.
int32_t Debug_Open(int32_t port);
// Closes the link and forgets its state (tests and shutdown).
void Debug_Close();
// The start-up step: opens the link when asked for (-debug), logging where it listens.
void Debug_InitRemoteInterface(bool enabled);

void Debug_Update();
bool Debug_IsConnected();
bool Debug_IsPaused();
void Debug_SetConnected(bool state);
void Debug_SetPaused(bool state);
void Debug_ClearBreakpoints();
void DebuggerDestroyIPSocket();
void Debug_AnnouncePing();
void Debug_Send(const DebugPeer& peer, const uint8_t* bytes, int32_t n);
void Debug_BeginModal();
void Debug_EndModal();
bool Debug_ModalThreadRunning();
bool Debug_WaitWhilePaused();
void Debug_AddTag(uint32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A tag of the game's flow, dialogs or graphics: kept on the version-2 runtime when the data's debug byte
// is 0, while the link is open (or a debugger is connected), until a status request sends it.
void Debug_AddGameTag(uint32_t kind, const char* text);
// Console text for the status and frame-data replies (the capture is on while the link is open).
void Debug_ConsoleAppend(const char* text);
void Debug_PickInstanceAtMouse();
bool Debug_MarkNameSent(int32_t id);
// Bytes of the C heap in use.
uint64_t Debug_GetHeapUsed();

// Readers and writers of the packets.
// Bytes as sent, the count bounded by the bytes left; null when none are left.
std::vector<uint8_t> Debug_ReadBytes(IBuffer* b);
std::string Debug_ReadString(IBuffer* b);
void Debug_WriteBlob(IBuffer* b, const uint8_t* bytes, uint32_t n);
void Debug_WriteConsoleText(IBuffer* b);
void Debug_WritePendingMessage(IBuffer* b);

// Calls of the debugger server: a debugger finished the handshake, sent a packet, went away.
void Debug_OnDebuggerConnected();
void Debug_OnDebuggerPacket(qbSocket* socket, const uint8_t* bytes, int32_t n);
void Debug_OnDebuggerGone();
// Whether bytes on the debugger's connection that are no request may become a networking event now: not
// while game code is paused or held (inside script code, a paused wait or a blocking dialog).
bool Debug_MayRaiseEvents();

// Packets and commands.
void ProcessDebugPacket(const DebugPeer& peer, IBuffer* reply, const uint8_t* bytes, int32_t n);
void Debug_ReplyToCommand(uint32_t command, const DebugPeer& peer, const uint8_t* bytes, int32_t n);
void Debug_ReadCommand(uint32_t command, IBuffer* reply, IBuffer* request);
void Debug_CmdStep(uint32_t mode);
void Debug_CmdSetBreakpoints(const uint8_t* bytes, int32_t n);
void Debug_CmdFrameStatus(IBuffer* reply, IBuffer* request);
void Debug_CmdFrameData(IBuffer* reply, IBuffer* request);
void Debug_SendPickedInstance(const DebugPeer& peer);
void Debug_WriteSurfaceList(IBuffer* reply, bool wanted);
// The state bodies while running and while paused, by the request's option flags.
void DebugWrite_RunningState(IBuffer* b, uint32_t flags);
void DebugWrite_PausedState(IBuffer* b, uint32_t flags);
bool Debug_Version2();

// Inspection commands.
void Debug_CmdReadInstances(IBuffer* reply, IBuffer* request);
void Debug_CmdReadObjects(IBuffer* reply, IBuffer* request);
void Debug_CmdEvaluateWatches(IBuffer* reply, IBuffer* request);
void Debug_CmdReadArrays(IBuffer* reply, IBuffer* request);
void Debug_CmdReadDataStructures(IBuffer* reply, IBuffer* request);
void Debug_CmdReadBuffers(IBuffer* reply, IBuffer* request);
void Debug_CmdSetDsValue(IBuffer* reply, IBuffer* request);
void Debug_CmdReadTextures(IBuffer* reply, IBuffer* request);
// Reads one watch package, checks and runs its code; the value (undefined when it cannot run).
RValue Debug_EvaluateWatchPackage(IBuffer* request);
// The condition of a breakpoint: its bytes are one watch package.
void Debug_EvaluateCondition(const uint8_t* bytes, uint32_t size, RValue* out);
const char* Debug_WatchString(int32_t index);

// Game structure and debug-info packets, and the sections of the structure packet.
void Debug_SendGameStructure(const DebugPeer& peer, IBuffer* reply);
void Debug_SendQbDebug(const DebugPeer& peer, IBuffer* reply);
void Debug_WriteCodeBuffers(IBuffer* b);
void Debug_WriteObjects(IBuffer* b);
void Debug_WriteScripts(IBuffer* b);
void Debug_WriteNames(IBuffer* b);
void Debug_WriteRoomCodes(IBuffer* b);
void Debug_WriteTimelines(IBuffer* b);
