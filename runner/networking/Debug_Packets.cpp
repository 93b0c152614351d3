// Debugger packets: dispatch, replies, the batch command, the control commands and the state bodies.
#include <cstring>

#include "platform/window/Window.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/function/World/Function_World.h"
#include "runner/networking/Debug_Data.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"
#include "runner/room/Room_Services.h"

namespace {

// A request as a buffer of its own bytes; reads past its end give 0.
struct RequestBuffer : MemoryBuffer {
  // The bytes are copied, so reading does not move or change the caller's packet, and a count of
  // zero or less gives an empty buffer.
  RequestBuffer(const uint8_t* bytes, int32_t n) { data.assign(bytes, bytes + (n > 0 ? n : 0)); }
};

// A request opens with four 32-bit words, 16 bytes, the last of them the command at offset 12.
// Arguments therefore start at offset 16, where the step command reads its mode directly.
void SkipHeader(IBuffer* request) {
  for (int32_t i = 0; i < 4; ++i) Buffer_ReadUInt32Item(request);
}

// A word that is not wholly inside the packet reads as 0, so a 12-byte packet gives command 0 and
// ends in the unknown-command branch of ProcessDebugPacket. The copy avoids an unaligned read.
uint32_t Word(const uint8_t* bytes, int32_t n, int32_t offset) {
  if (offset + 4 > n) return 0;
  uint32_t w;
  std::memcpy(&w, bytes + offset, 4);
  return w;
}

// The link's own storage is taken off the heap figure: the server's datagrams, the reply's
// allocated capacity and the console capture. The result is clamped to 32 bits, so a negative
// difference gives 0 and 5 GiB gives 0xFFFFFFFF.
uint32_t MemoryInUse(IBuffer* reply) {
  const DebugLinkState& s = g_DebugLink;
  int64_t used = int64_t(Debug_GetHeapUsed());
  if (s.server) used -= int64_t(s.server->datagrams.size());
  if (auto* m = dynamic_cast<MemoryBuffer*>(reply)) used -= int64_t(m->data.capacity());
  if (s.consoleExists) used -= kDebugConsoleCapacity;
  return uint32_t(used < 0 ? 0 : used > 0xFFFFFFFFll ? 0xFFFFFFFFll : used);
}

void CmdPause() {
  Profiler::SetPaused(true);
  // Position 0 and line -1 mean "no starting point", the same values Debug_CmdStep stores when no
  // frame is running.
  g_DebugStep.position = 0;
  g_DebugLink.paused = true;
  g_DebugStep.line = -1;
}

void CmdResume() {
  Profiler::SetPaused(false);
  g_DebugLink.paused = false;
  g_DebugStep.position = 0;
  g_DebugStep.line = -1;
  zb::window::BringToFront();
}

// The game-restart command of game code: the restart code, and its tag where the data wants tags.
void CmdRestart() { Command_RestartGame(); }

// Whether any code entry is bytecode, the only code a step or a breakpoint can stop in.
bool AnyBytecode() {
  // An entry with null or empty bytecode counts as native.
  for (CCode* c = Code_ListHead(); c; c = c->next)
    if (c->bytecode && c->bytecode->size > 0) return true;
  return false;
}

void CmdQuit() {
  // Only a request is recorded here; this function does not end the game itself.
  g_DebugLink.quitRequested = true;
  ReleaseConsole("Got Debugger quit command\n");
}

// Self or other of the paused frame.
void WriteFrameInstance(IBuffer* b, CInstance* i) {
  // Outside script-model mode the instance is a plain 32-bit id, with 0 for none. In that mode it
  // is a full value, undefined for none, so the two layouts differ in size.
  if (!g_ScriptModelMode) return DebugPut_U32(b, i ? uint32_t(i->id) : 0);
  RValue v = RValue_Undefined();
  if (i) {
    v.obj = i;
    v.kind = VALUE_OBJECT;
  }
  DebugWrite_Value(&v, b);
}

void WritePausedFrame(IBuffer* b, uint32_t flags) {
  VMExec* f = g_CurrentVMFrame;
  // With no frame, one all-ones 64-bit word stands where the code handle would be and the rest of
  // the frame block is absent. The sections after it still follow.
  if (!f) return DebugPut_U64(b, ~uint64_t(0));
  DebugPut_U64(b, VMDebug_CodeHandle(f->entry, 0));
  DebugPut_U32(b, uint32_t(f->pc));
  WriteFrameInstance(b, f->self);
  WriteFrameInstance(b, f->other);
  // 200000 is the same base that Debug_WriteNames adds to local numbers, so the two must change
  // together.
  DebugWrite_SlotMap(b, f->locals, (flags & 16) != 0, 200000);
  // A word of 1 or 0 says whether details follow. Self can be an object that is no instance, hence
  // the check of its kind.
  if ((flags & 32) && f->self && f->self->objectKind == OBJECT_KIND_INSTANCE) {
    DebugPut_U32(b, 1);
    DebugWrite_InstanceDetails(b, f->self, Debug_Version2());
  } else {
    DebugPut_U32(b, 0);
  }
  DebugWrite_VMFrames(b, f, (flags & 64) != 0);
}

}  // namespace

// ---------------------------------------------------------------- state bodies

void DebugWrite_RunningState(IBuffer* b, uint32_t flags) {
  // The sections carry no tags of their own here, so their order is the format. A cleared flag
  // still leaves its section's writer running, with false passed to it.
  DebugWrite_Globals(b, (flags & 8) != 0);
  DebugWrite_DsCounts(b);
  DebugWrite_InstanceList(b, (flags & 1) != 0);
}

void DebugWrite_PausedState(IBuffer* b, uint32_t flags) {
  // Bits 1, 2, 4 and 8 are used in this function and 16, 32 and 64 in WritePausedFrame. Flags of
  // 25, for instance, are 1 + 8 + 16: instance list, globals and locals.
  WritePausedFrame(b, flags);
  DebugWrite_Globals(b, (flags & 8) != 0);
  Debug_WriteConsoleText(b);
  DebugWrite_DsCounts(b);
  DebugWrite_InstanceList(b, (flags & 1) != 0);
  DebugWrite_GraphicsState(b, (flags & 2) != 0);
  Debug_WriteSurfaceList(b, (flags & 4) != 0);
  Debug_WritePendingMessage(b);
}

// ---------------------------------------------------------------- dispatch

void ProcessDebugPacket(const DebugPeer& peer, IBuffer* reply, const uint8_t* bytes, int32_t n) {
  uint32_t command = Word(bytes, n, 12);
  switch (command) {
    // These commands build their answer in g_DebugLink.reply, not in the reply passed in, which
    // serves commands 2 and 21. Commands 3, 4, 6, 9, 14 and 20 answer nothing.
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19:
      return Debug_ReplyToCommand(command, peer, bytes, n);
    case 2: return Debug_SendGameStructure(peer, reply);
    case 21: return Debug_SendQbDebug(peer, reply);
    case 3: return CmdPause();
    case 4: return CmdResume();
    case 6: return Debug_CmdStep(Word(bytes, n, 16));
    case 9: return Debug_CmdSetBreakpoints(bytes, n);
    case 14: return CmdRestart();
    case 15: return Debug_SendPickedInstance(peer);
    case 20: return CmdQuit();
    default:
      ReleaseConsole("ProcessDebugPacket called with unknown command %d\n", int32_t(command));
  }
}

void Debug_ReplyToCommand(uint32_t command, const DebugPeer& peer, const uint8_t* bytes, int32_t n) {
  RequestBuffer request(bytes, n);
  DebugReplyBuffer& reply = g_DebugLink.reply;
  // A reply holds at most the packet limit: what does not fit is left out, and counts say what is there.
  reply.Start(kDebugReplyLimit);
  DebugPut_U32(&reply, kDebugPacketMagic);
  // The length is not known yet; this zero at offset 4 is patched once the body is complete.
  DebugPut_U32(&reply, 0);
  DebugPut_U32(&reply, command);
  SkipHeader(&request);
  // Command 19 is a batch: a count, then sub-commands each followed directly by its arguments. No
  // item carries a length, so a handler must read exactly its own arguments or the next
  // sub-command is misread.
  if (command == 19) {
    int32_t items = Buffer_ReadInt32Item(&request);
    DebugCountPatch count(&reply);
    uint32_t written = 0;
    // The bytes left bound the loop as well as the count. A claimed 1000 items with 8 bytes left,
    // both words being sub-command 15, which takes no arguments, writes 2.
    for (int32_t i = 0; i < items && request.BytesLeft() >= 4; ++i, ++written) {
      // A batch item is kept whole or not at all.
      int32_t mark = reply.Position();
      uint32_t sub = uint32_t(Buffer_ReadInt32Item(&request));
      DebugPut_U32(&reply, sub);
      Debug_ReadCommand(sub, &reply, &request);
      // The break skips the increment of written, so the dropped item is not counted, and no later
      // item is tried.
      if (Debug_ReplyCut(&reply)) {
        reply.DropFrom(mark);
        break;
      }
    }
    count.Finish(written);
  } else {
    // A body that is not made of items is sent whole or not at all.
    int32_t mark = reply.Position();
    Debug_ReadCommand(command, &reply, &request);
    // The result is not needed: when the body is taken out, the 12-byte header still goes out as
    // the answer.
    Debug_ReplyKeep(&reply, mark);
  }
  if (reply.cut) DebugConsole("Debugger reply to command %u: items past %d bytes left out\n", command, kDebugReplyLimit);
  int32_t length = reply.Position();
  // Go back to patch the length, then return to the end, so the position again marks the end of
  // the reply.
  reply.Seek(0, 4);
  DebugPut_U32(&reply, uint32_t(length));
  reply.Seek(0, length);
  Debug_Send(peer, reply.data.data(), length);
  // Finish gives memory back, so it must come after the send that reads it.
  reply.Finish();
}

void Debug_ReadCommand(uint32_t command, IBuffer* reply, IBuffer* request) {
  switch (command) {
    case 1: return Debug_CmdFrameStatus(reply, request);
    case 7: return Debug_CmdReadInstances(reply, request);
    case 8: return Debug_CmdReadObjects(reply, request);
    case 10: return Debug_CmdEvaluateWatches(reply, request);
    case 11: return Debug_CmdFrameData(reply, request);
    case 12: return Debug_CmdReadArrays(reply, request);
    case 13: return Debug_CmdReadDataStructures(reply, request);
    // Reached only from a batch, since ProcessDebugPacket hands a direct command 15 to
    // Debug_SendPickedInstance.
    case 15: return DebugPut_U32(reply, uint32_t(g_DebugLink.pickedInstance));
    case 16: return Debug_CmdReadBuffers(reply, request);
    case 17: return Debug_CmdSetDsValue(reply, request);
    case 18: return Debug_CmdReadTextures(reply, request);
    default:
      DebugConsole("Debug_ReadCommand: unknown command %d\n", int32_t(command));
  }
}

// ---------------------------------------------------------------- control commands

void Debug_CmdStep(uint32_t mode) {
  DebugStepState& s = g_DebugStep;
  // The refusal comes before any change, so a paused game stays paused.
  if (!g_CurrentVMFrame && !AnyBytecode()) {
    // A step stops only in bytecode; with none the game would simply run on.
    ReleaseConsole("Debugger step refused: the game's code is native, where a step cannot stop\n");
    return;
  }
  // The place the step starts from is its line, pc, source text and call depth. Without a frame
  // there is no such place, and the neutral values are stored.
  if (VMExec* f = g_CurrentVMFrame) {
    s.line = CodeDebug_GetLineNumber(CodeDebug_FindScript(f->debugInfo, f->pc), f->sourceText, nullptr);
    s.position = uint32_t(f->pc);
    s.sourceText = f->sourceText;
    s.depth = VM_DebugDepth();
  } else {
    s.position = 0;
    s.depth = 0;
    s.line = -1;
    s.sourceText = nullptr;
  }
  g_DebugLink.paused = false;
  // Any mode with the top bit set becomes -1: 0x80000005 gives -1, while 2 stays 2.
  s.mode = int32_t(mode) < 0 ? -1 : int32_t(mode);
}

void Debug_CmdSetBreakpoints(const uint8_t* bytes, int32_t n) {
  RequestBuffer request(bytes, n);
  SkipHeader(&request);
  uint32_t count = Buffer_ReadUInt32Item(&request);
  g_DebugLink.breakpointsReceived = true;
  bool version2 = Debug_Version2();
  // An entry needs at least three words. On the older runtime a count of 5 with 30 bytes left
  // handles 2 entries and ignores the last 6 bytes.
  for (uint32_t i = 0; i < count && request.BytesLeft() >= 12; ++i) {
    uint32_t low = Buffer_ReadUInt32Item(&request);
    Buffer_ReadUInt32Item(&request);  // the high half of the address is not used
    bool enable = Buffer_ReadUInt32Item(&request) != 0;
    std::vector<uint8_t> condition;
    // The condition is read even for a removal or an unknown address, because the next entry
    // starts right after it.
    if (version2) condition = Debug_ReadBytes(&request);
    CCode* entry = nullptr;
    int32_t offset = 0;
    bool found = VMDebug_ResolveHandle(low, &entry, &offset);
    if (!enable) {
      if (found) Breakpoint_Remove(entry, offset);
      continue;
    }
    // The copy is freed here only on paths that never reach Breakpoint_Add; once passed to it,
    // this function no longer touches the copy.
    uint8_t* copy = nullptr;
    if (!condition.empty()) {
      copy = static_cast<uint8_t*>(std::malloc(condition.size()));
      if (copy) std::memcpy(copy, condition.data(), condition.size());
    }
    if (found && !entry->bytecode) {
      std::free(copy);
      ReleaseConsole("Debugger breakpoint refused: 0x%08x is in native code (%s), where a breakpoint cannot stop\n",
                     low, entry->name ? entry->name : "");
      continue;
    }
    // An unresolved handle stops the test before Breakpoint_Add, so entry is not used while null.
    if (!found || !Breakpoint_Add(entry, offset, uint32_t(condition.size()), copy)) {
      if (!found) std::free(copy);
      ReleaseConsole("Debugger breakpoint refused: 0x%08x is no instruction of the code\n", low);
    }
  }
}

void Debug_CmdFrameStatus(IBuffer* reply, IBuffer* request) {
  DebugLinkState& s = g_DebugLink;
  uint32_t p = Buffer_ReadUInt32Item(request);
  int32_t flags = Buffer_ReadInt32Item(request);
  DebugPut_U32(reply, s.paused ? 1 : 0);
  DebugPut_U32(reply, p);
  // Version 2 sends the raw samples and the fps value; the older runtime sends one truncated
  // average, so a sum of 179.9 over 3 samples gives 59. Both start afresh afterwards, so a status
  // covers the time since the last one.
  if (Debug_Version2()) {
    DebugPut_U32(reply, uint32_t(s.samples.size()));
    for (float sample : s.samples) DebugPut_F32(reply, sample);
    const BuiltinHooks& b = g_RoomModuleServices.builtins;
    DebugPut_S32(reply, b.fps ? int32_t(b.fps()) : 0);
    s.samples.clear();
  } else {
    DebugPut_S32(reply, s.sampleCount > 0 ? int32_t(s.sampleSum / s.sampleCount) : 0);
    s.sampleSum = 0;
    s.sampleCount = 0;
  }
  DebugPut_U32(reply, MemoryInUse(reply));
  DebugPut_U64(reply, 0);
  if (Debug_Version2()) {
    // The count has 16 bits, which kDebugTagLimit (4096) fits well within.
    DebugPut_U16(reply, uint32_t(s.tags.size()));
    for (const DebugTag& t : s.tags) {
      DebugPut_U16(reply, t.kind);
      Debug_WriteString(reply, t.text.c_str());
    }
    // Sent tags are forgotten, and the limit warning may be given again.
    s.tags.clear();
    s.tagLimitWarned = false;
  }
  Debug_WriteConsoleText(reply);
  // Bit 1 turns the profiler on and bit 2 turns frame limiting off, so flags of 3 do both. A
  // status request with 0 undoes both.
  Profiler::SetEnabled((flags & 1) != 0);
  s.frameLimiting = (flags & 2) == 0;
  Profiler::WriteDebuggerData(reply);
}

void Debug_CmdFrameData(IBuffer* reply, IBuffer* request) {
  uint32_t flags = uint32_t(Buffer_ReadInt32Item(request));
  bool paused = g_DebugLink.paused;
  DebugPut_U32(reply, paused ? 1 : 0);
  // The first word tells the debugger which body follows; only the paused one begins with the
  // memory figures.
  if (!paused) return DebugWrite_RunningState(reply, flags);
  DebugPut_U32(reply, MemoryInUse(reply));
  DebugPut_U64(reply, 0);
  DebugWrite_PausedState(reply, flags);
}

void Debug_SendPickedInstance(const DebugPeer& peer) {
  DebugReplyBuffer& reply = g_DebugLink.reply;
  reply.Seek(0, 0);
  DebugPut_U32(&reply, kDebugPacketMagic);
  // The packet is four words, so its length is known in advance and needs no patching. An instance
  // of -1 goes out as 0xFFFFFFFF.
  DebugPut_U32(&reply, 16);
  DebugPut_U32(&reply, 15);
  DebugPut_U32(&reply, uint32_t(g_DebugLink.pickedInstance));
  Debug_Send(peer, reply.data.data(), 16);
  reply.Finish();
}
