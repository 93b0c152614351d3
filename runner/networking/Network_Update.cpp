// The per-step network update and the asynchronous networking event with its result map.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Network_Rely.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"
#include "runner/networking/Steam/Steam_Main.h"


namespace {

// Runs the networking part of each game step and turns what happens on sockets into events for
// game code. Network_Update walks the slot table, advancing connects, flushing output, processing
// servers and reading plain sockets. Bytes handed to qbSocket::DeliverData become a temporary
// buffer, and the Network_Raise functions describe each occurrence in a result map that Raise
// shows to every instance with a handler. All events share one map and it is refilled each time,
// so handlers must read what they need while they run.
constexpr int32_t kNetworkingEvent = 68;
int32_t s_ResultMap = -1;

// Empties (or makes) the result map; its index.
int32_t ResultMap() {
  // The index is kept between events, but the map behind it may have been destroyed since; then a
  // new one is made.
  if (s_ResultMap >= 0 && Ds_Exists(s_ResultMap, 1)) DsMap_Clear(s_ResultMap);
  else s_ResultMap = DsMap_Create();
  g_DsNetworkEventMap = &s_ResultMap;
  return s_ResultMap;
}

// Every instance of every object with the networking event performs it, with the map in async_load.
void Raise(int32_t map) {
  int32_t before = g_AsyncLoadMap;
  g_AsyncLoadMap = map;
  std::vector<int32_t> objects = Object_EventList(7, kNetworkingEvent);
  for (int32_t index : objects) {
    ObjectRecord* o = Object_Data(index);
    if (!o) continue;
    std::vector<CInstance*> instances;
    // The instance list is copied before any event runs, because a handler may create or destroy
    // instances and so relink the list being walked. An instance added to this object by a handler
    // misses the current event.
    for (ObjectInstanceNode* n = o->instances.first; n; n = n->next) instances.push_back(n->instance);
    for (CInstance* i : instances) PerformEvent(i, i, i->objectIndex, 7, kNetworkingEvent);
  }
  // Restoring the earlier index lets an event raised inside another asynchronous event give
  // async_load back to the outer one.
  g_AsyncLoadMap = before < 0 ? -1 : before;
}

void AddressOf(int32_t slot, std::string* ip, int32_t* port) {
  qbSocket* s = Network_SlotSocket(slot);
  if (!s) {
    // A socket freed during the step keeps no address.
    ip->clear();
    *port = 0;
    return;
  }
  *ip = s->address;
  *port = s->port;
}

}  // namespace

void Network_RaiseServerEvent(int32_t server, int32_t client, int32_t port, int32_t otherPort, const char* ip,
                              bool connected) {
  int32_t map = ResultMap();
  DsMap_PutReal(map, "type", connected ? 1 : 2);
  DsMap_PutReal(map, "id", server);
  DsMap_PutReal(map, "socket", client);
  DsMap_PutReal(map, "port", port);
  DsMap_PutReal(map, "other_port", otherPort);
  DsMap_PutString(map, "ip", ip ? ip : "");
  Raise(map);
}

void Network_RaiseConnectEvent(int32_t slot, bool succeeded) {
  std::string ip;
  int32_t port = 0;
  AddressOf(slot, &ip, &port);
  int32_t map = ResultMap();
  DsMap_PutReal(map, "type", 4);
  DsMap_PutReal(map, "socket", slot);
  DsMap_PutReal(map, "id", slot);
  DsMap_PutReal(map, "succeeded", succeeded ? 1 : 0);
  DsMap_PutString(map, "ip", ip.c_str());
  DsMap_PutReal(map, "port", port);
  Raise(map);
}

// The buffer index is good only during the event, since DeliverData deletes the buffer as soon as
// this returns.
void Network_RaiseDataEvent(int32_t slot, int32_t buffer, int32_t size) {
  std::string ip;
  int32_t port = 0;
  AddressOf(slot, &ip, &port);
  int32_t map = ResultMap();
  DsMap_PutReal(map, "type", 3);
  DsMap_PutReal(map, "id", slot);
  DsMap_PutReal(map, "buffer", buffer);
  DsMap_PutReal(map, "size", size);
  DsMap_PutString(map, "ip", ip.c_str());
  DsMap_PutReal(map, "port", port);
  Raise(map);
}

void qbSocket::DeliverData(const uint8_t* bytes, int32_t n) {
  if (g_NetworkOptions.debugDump) DebugConsole("RCV : %s", Network_Dump(bytes, n).c_str());
  // Bytes already in the delivery member are used in place; assigning a vector from its own range
  // is not allowed.
  if (bytes != delivery.data()) delivery.assign(bytes, bytes + n);
  const uint8_t* payload = delivery.data();
  int32_t size = n;
  if (n >= int32_t(kPacketHeaderSize) && Network_ReadWord(payload) == kPacketMagic &&
      Network_ReadWord(payload + 4) == kPacketHeaderSize) {
    // The reader hands over whole packets only; a datagram may claim more than it carries.
    uint32_t claimed = Network_ReadWord(payload + 8);
    // A datagram with 10 bytes after its header that claims 50 yields 10; one that claims 4 yields
    // 4.
    size = int32_t(std::min<uint32_t>(claimed, uint32_t(n) - kPacketHeaderSize));
    payload += kPacketHeaderSize;
  }
  int32_t buffer = Buffer_Create(size, 0, 1);
  if (buffer < 0) return;
  uint8_t* data = nullptr;
  size_t capacity = 0, used = 0;
  if (size > 0 && Buffer_GetBlock(buffer, &data, &capacity, &used) && capacity >= size_t(size))
    std::memcpy(data, payload, size_t(size));
  Buffer_SetUsedSize(buffer, size_t(size));
  Network_RaiseDataEvent(slot, buffer, size);
  Buffer_Delete(buffer);
}

void Network_ProcessServers() {
  Network_EnterUpdate();
  for (SocketSlot& s : g_SocketSlots)
    if (s.inUse && s.server) s.server->Process();
  Network_LeaveUpdate();
}

void Network_Update() {
  Network_EnterUpdate();
  for (int32_t i = 0; i < kSocketSlots; ++i) {
    SocketSlot& slot = g_SocketSlots[i];
    if (!slot.inUse) continue;
    // The dead flag is tested again after PollConnect, which can change the socket's state.
    if (slot.socket && !slot.socket->dead) {
      slot.socket->PollConnect(g_NetworkOptions.connectTimeout);
      if (!slot.socket->connecting && !slot.socket->dead) slot.socket->FlushOutgoing();
    }
    if (slot.server) {
      slot.server->Process();
      continue;
    }
    qbSocket* s = slot.socket;
    if (!s || s->dead || s->recv.empty() || slot.clientOfServer || s->connecting || s->handshaking) continue;
    if (s->type == 0 || s->type == 3) {
      if (s->ReadPackets(nullptr) == ReadResult::Dropped) {
        DebugConsole("Socket %d dropped: malformed stream from %s\n", i, s->address.c_str());
        // The socket stays readable after closing, as the enclosing update bracket delays the
        // freeing of destroyed sockets.
        s->Close();
      }
    } else if (s->type == 1 || s->type == 4) {
      s->ReceiveDatagrams();
    }
  }
  // Sockets closed in this step or before send what they still hold.
  Network_DrainClosing();
  RelyUpdate();
  Network_LeaveUpdate();
  // Runs after the bracket has been left, so it is not part of the socket pass.
  Steam_Process();
}
