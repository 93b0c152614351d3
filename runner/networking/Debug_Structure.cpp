// The game-structure packet (code, objects, scripts, names, room codes, timelines) and the debug-info packet.
#include <cstring>

#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"

namespace {

// Each section writer opens with its own tag, except that kTagVersion is written by
// Debug_SendGameStructure, ahead of the layout version and the system type.
constexpr uint32_t kTagVersion = 0x5645525F;   // VER_
constexpr uint32_t kTagCode = 0x434F4445;      // CODE
constexpr uint32_t kTagObjects = 0x4F424A5F;   // OBJ_
constexpr uint32_t kTagScripts = 0x53435254;   // SCRT
constexpr uint32_t kTagNames = 0x46554E43;     // FUNC
constexpr uint32_t kTagRoomCode = 0x43434F44;  // CCOD
constexpr uint32_t kTagTimelines = 0x544D4C4E; // TMLN
constexpr uint32_t kLayoutVersion = 9;
constexpr uint32_t kOsType = 0;  // the operating-system type as os_type gives it
// Stands in for a code index where a room has no creation code; no address follows it.
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

// The handle of the entry's first instruction. Events and timeline moments without code pass null
// here too.
uint64_t CodeAddress(const CCode* c) { return VMDebug_CodeHandle(c, 0); }

// Sends the first length bytes of the reply after patching the length at offset 4.
void FinishAndSend(const DebugPeer& peer, IBuffer* reply, const char* what) {
  // The position is the packet's length, so it is taken before seeking back to offset 4. The casts
  // are needed because the bytes and Finish belong to the derived buffers; a reply that is no
  // MemoryBuffer is not sent. Finish comes last, as it gives back the memory being sent.
  int32_t length = reply->Position();
  reply->Seek(0, 4);
  DebugPut_U32(reply, uint32_t(length));
  reply->Seek(0, length);
  DebugConsole("%s: packet size %d\n", what, length);
  if (auto* m = dynamic_cast<MemoryBuffer*>(reply)) Debug_Send(peer, m->data.data(), length);
  if (auto* r = dynamic_cast<DebugReplyBuffer*>(reply)) r->Finish();
}

// The INST chunk's n-th name: entries are u32 offsets into the file of zero-terminated texts.
const char* InstanceCodeName(uint32_t n) {
  const DebugInfo& d = g_DebugInfo;
  if (!d.inst || !d.file || n >= d.instCount) return nullptr;
  const uint8_t* entry = d.inst + size_t(n) * 4;
  // The table entry itself must lie inside the file before its four bytes are read.
  if (entry + 4 > d.file + d.fileSize || entry < d.file) return nullptr;
  uint32_t offset;
  std::memcpy(&offset, entry, 4);
  if (offset >= d.fileSize) return nullptr;
  // The terminator must be found before the file ends, or a later string write would run past it.
  // The name returned points into the file's bytes and is not a copy.
  const void* end = std::memchr(d.file + offset, 0, size_t(d.fileSize - offset));
  return end ? reinterpret_cast<const char*>(d.file + offset) : nullptr;
}

}  // namespace

void Debug_WriteCodeBuffers(IBuffer* b) {
  DebugPut_U32(b, kTagCode);
  // The count goes out before the walk, so every list entry must be written, even one without
  // bytecode, which gets a blob of length 0. The local n only feeds the log.
  DebugPut_U32(b, uint32_t(Code_ListCount()));
  int32_t n = 0;
  for (CCode* c = Code_ListHead(); c; c = c->next, ++n) {
    DebugPut_U32(b, uint32_t(c->index));
    Debug_WriteString(b, c->name);
    const VMBuffer* code = c->bytecode;
    Debug_WriteBlob(b, code ? code->code : nullptr, code && code->size > 0 ? uint32_t(code->size) : 0);
  }
  DebugConsole("%d code buffers added (%d)\n", n, b->Position());
}

void Debug_WriteObjects(IBuffer* b) {
  DebugPut_U32(b, kTagObjects);
  // Empty object slots are skipped, so the count is filled in afterwards: 10 slots with 3 empty
  // give 7.
  DebugCountPatch count(b);
  uint32_t n = 0;
  for (int32_t i = 0; i < Object_Number(); ++i) {
    ObjectRecord* o = Object_Data(i);
    if (!o) continue;
    DebugPut_U32(b, uint32_t(o->index));
    // Only these three flag bits are sent; other bits of the record stay out of the packet.
    DebugPut_U32(b, uint32_t(o->flags & (OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT)));
    DebugPut_U32(b, uint32_t(o->spriteIndex));
    DebugPut_U32(b, uint32_t(o->maskIndex));
    DebugPut_U32(b, uint32_t(o->depth));
    DebugPut_U32(b, uint32_t(o->parentIndex));
    Debug_WriteString(b, o->name);
    for (int32_t type = 0; type < kEventTypes; ++type) {
      const std::vector<CEvent*>& events = o->events[type];
      // The number of events precedes them, so the non-null ones are counted first. Slots {null,
      // A, null, B} send 2, then slot numbers 1 and 3.
      uint32_t existing = 0;
      for (const CEvent* e : events) existing += e != nullptr;
      DebugPut_U32(b, existing);
      for (size_t slot = 0; slot < events.size(); ++slot) {
        const CEvent* e = events[slot];
        if (!e) continue;
        DebugPut_U32(b, uint32_t(slot));
        // The attached code's own index wins; the stored index is used only when no code is
        // attached.
        DebugPut_U32(b, uint32_t(e->code ? e->code->index : e->codeIndex));
        DebugPut_U64(b, CodeAddress(e->code));
        Debug_WriteString(b, e->code ? e->code->name : nullptr);
      }
    }
    ++n;
  }
  count.Finish(n);
}

void Debug_WriteScripts(IBuffer* b) {
  DebugPut_U32(b, kTagScripts);
  DebugCountPatch count(b);
  uint32_t n = 0;
  for (int32_t i = 0; i < Script_Count(); ++i) {
    CScript* s = Script_Data(i);
    if (!s) continue;
    int32_t index = s->code ? s->code->index : s->codeIndex;
    DebugPut_U32(b, uint32_t(index));
    // A script with a negative index has no addresses: its name follows the index at once, so a
    // reader must test the sign.
    if (index >= 0) {
      DebugPut_U64(b, CodeAddress(s->code));
      DebugPut_U64(b, CodeAddress(s->code));  // every entry starts its own buffer here
    }
    Debug_WriteString(b, s->name);
    ++n;
  }
  count.Finish(n);
}

void Debug_WriteNames(IBuffer* b) {
  DebugPut_U32(b, kTagNames);
  DebugPut_U32(b, uint32_t(Function_Count()));
  for (int32_t i = 0; i < Function_Count(); ++i) {
    const FunctionRecord* f = Function_Record(i);
    // A missing record still sends a string, which keeps a function's place in the list equal to
    // its index.
    Debug_WriteString(b, f ? f->name : nullptr);
  }
  if (!Debug_Version2()) {
    DebugPut_U32(b, uint32_t(Variable_BuiltIn_Count()));
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) Debug_WriteString(b, Variable_BuiltIn_Name(i));
  }
  DebugLinkState& s = g_DebugLink;
  int32_t globals = Variable_NamedSlotCount(TARGET_GLOBAL);
  // The marks are rebuilt with one byte per global slot, so names sent in an earlier structure
  // packet do not count as known. The loop below marks each global name it writes.
  s.namesSent.assign(size_t(globals > 0 ? globals : 0), 0);
  s.namesSentExists = true;
  DebugCountPatch globalCount(b);
  uint32_t g = 0;
  for (int32_t slot = 0; slot < globals; ++slot) {
    const char* name = Variable_SlotNameAt(TARGET_GLOBAL, slot);
    if (!name) continue;
    // Unnamed slots are skipped, so the slot number is sent with the name.
    DebugPut_S32(b, slot);
    Debug_WriteString(b, name);
    s.namesSent[size_t(slot)] = 1;
    ++g;
  }
  globalCount.Finish(g);
  DebugCountPatch instanceCount(b);
  uint32_t k = 0;
  for (int32_t slot = 0; slot < Variable_NamedSlotCount(TARGET_SELF); ++slot) {
    const char* name = Variable_SlotNameAt(TARGET_SELF, slot);
    if (!name) continue;
    // Global ids are the bare slot, instance ids start at 100000 and local ids at 200000. Slot 7
    // is thus 7, 100007 or 200007, and the ranges stay apart while slots are below 100000.
    DebugPut_S32(b, slot + 100000);
    Debug_WriteString(b, name);
    ++k;
  }
  instanceCount.Finish(k);
  DebugPut_U32(b, uint32_t(Variable_CodeLocalsCount()));
  for (int32_t t = 0; t < Variable_CodeLocalsCount(); ++t) {
    Debug_WriteString(b, Variable_CodeLocalsName(t));
    DebugPut_U32(b, uint32_t(Variable_CodeLocalsSize(t)));
    for (int32_t j = 0; j < Variable_CodeLocalsSize(t); ++j) {
      DebugPut_S32(b, 200000 + j);
      Debug_WriteString(b, Variable_CodeLocalName(t, j));
    }
  }
  if (!Debug_Version2()) {
    DebugPut_U64(b, 0);  // the string table is sent by value, never by address
    DebugPut_U32(b, uint32_t(VMCode_StringCount()));
    for (int32_t i = 0; i < VMCode_StringCount(); ++i) Debug_WriteString(b, VMCode_String(i));
  }
}

void Debug_WriteRoomCodes(IBuffer* b) {
  DebugPut_U32(b, kTagRoomCode);
  DebugPut_U32(b, uint32_t(Room_Number()));
  // Runs on across all rooms and is the index into the INST names. If room 0 writes two instances
  // with code, the first one in room 1 takes name 2.
  uint32_t named = 0;
  for (int32_t r = 0; r < Room_Number(); ++r) {
    CRoom* room = Room_Data(r);
    Debug_WriteString(b, room ? room->name.c_str() : nullptr);
    CCode* code = room ? room->creationCodeEntry : nullptr;
    if (code) {
      // The address follows only a real index, so the two branches differ by 8 bytes.
      DebugPut_U32(b, uint32_t(code->index));
      DebugPut_U64(b, CodeAddress(code));
    } else {
      DebugPut_U32(b, kNoCode);
    }
    DebugCountPatch count(b);
    uint32_t k = 0;
    if (room)
      for (const RoomInstanceRecord* rec : room->instanceRecords) {
        CCode* c = rec && rec->objectIndex >= 0 ? Code_Get(rec->creationCode) : nullptr;
        // Skipped instances must not advance named; changing this test would shift the names of
        // all later instances.
        if (!c || c->index == -1) continue;
        DebugPut_U32(b, uint32_t(c->index));
        DebugPut_U64(b, CodeAddress(c));
        Debug_WriteString(b, InstanceCodeName(named++));
        DebugPut_U32(b, uint32_t(rec->objectIndex));
        ++k;
      }
    count.Finish(k);
  }
}

void Debug_WriteTimelines(IBuffer* b) {
  DebugPut_U32(b, kTagTimelines);
  DebugPut_U32(b, uint32_t(TimeLine_Count()));
  for (int32_t t = 0; t < TimeLine_Count(); ++t) {
    CTimeLine* line = TimeLine_Get(t);
    Debug_WriteString(b, TimeLine_GetName(t));
    // A missing timeline still sends its name and 0 moments, because the count above includes it.
    int32_t moments = line ? line->GetCount() : 0;
    DebugPut_U32(b, uint32_t(moments));
    for (int32_t m = 0; m < moments; ++m) {
      const TimeLineHandler* h = line->GetEvent(m);
      CCode* code = h && h->event ? h->event->code : nullptr;
      DebugPut_U32(b, uint32_t(line->GetMomentTime(m)));
      // A moment without code sends index -1 and still an address field, unlike a room without
      // creation code, so moments have a fixed layout.
      DebugPut_U32(b, uint32_t(code ? code->index : -1));
      DebugPut_U64(b, CodeAddress(code));
    }
  }
}

void Debug_SendGameStructure(const DebugPeer& peer, IBuffer* reply) {
  reply->Seek(0, 0);
  DebugPut_U32(reply, kDebugPacketMagic);
  DebugPut_U32(reply, 0);
  DebugPut_U32(reply, 2);
  DebugPut_U32(reply, kTagVersion);
  DebugPut_U32(reply, kLayoutVersion);
  DebugPut_U32(reply, kOsType);
  // Breakpoints are taken out of the bytecode while it is copied and put back straight after, so
  // the packet shows the game's own instructions. Code must not be written outside this pair.
  Breakpoints_Restore();
  Debug_WriteCodeBuffers(reply);
  Breakpoints_Insert();
  // The sections carry no lengths, so a reader reaches one only by reading through those before
  // it; their order is part of the format.
  Debug_WriteObjects(reply);
  Debug_WriteScripts(reply);
  Debug_WriteNames(reply);
  Debug_WriteRoomCodes(reply);
  Debug_WriteTimelines(reply);
  FinishAndSend(peer, reply, "Debug_SendGameStructure");
}

void Debug_SendQbDebug(const DebugPeer& peer, IBuffer* reply) {
  reply->Seek(0, 0);
  // This packet has no command word: its body starts at offset 8, right after the length.
  DebugPut_U32(reply, kDebugPacketMagic);
  DebugPut_U32(reply, 0);
  const DebugInfo& d = g_DebugInfo;
  // The file goes out byte for byte, so 100 bytes make a packet of 108. With no file, an empty
  // one, or one that reaches the network packet limit, a single zero word is sent instead, 12
  // bytes in all.
  if (d.file && d.fileSize > 0 && d.fileSize < uint64_t(kNetworkMaxPacket)) {
    for (uint64_t i = 0; i < d.fileSize; ++i) DebugPut_U8(reply, d.file[i]);
  } else {
    DebugPut_U32(reply, 0);
  }
  FinishAndSend(peer, reply, "Debug_SendQbDebug");
}
