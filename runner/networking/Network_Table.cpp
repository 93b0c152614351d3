// The socket table: slots, destroying sockets and servers (kept alive until the update ends), the options.
#include "runner/networking/Network_Table.h"

#include <vector>

#include "platform/net/Sockets.h"
#include "runner/networking/Network_Socket.h"

// Keeps the table that maps slot numbers to sockets and servers, and controls when those objects
// are freed. Destroying one closes it at once but only puts it on a dead list; the delete waits
// until no update is running. Code that runs inside an update can therefore still hold a pointer
// to it and must check its dead flag.
SocketSlot g_SocketSlots[kSocketSlots];
NetworkOptions g_NetworkOptions;
NetworkSendToFn g_NetworkSendTo = zb::net::SendTo;

namespace {
// Objects destroyed while an update or an event may still hold them; freed when no update runs.
std::vector<qbSocket*> s_DeadSockets;
std::vector<qbServer*> s_DeadServers;
// Enter and leave calls must pair up. With two nested updates, the inner leave drops this to 1 and
// frees nothing; the outer one reaches 0 and frees.
int32_t s_UpdateDepth = 0;

void Bury(qbSocket* s) {
  if (!s || s->dead) return;
  // Set first, so a second burial returns early and the object is never listed, and so deleted,
  // twice.
  s->dead = true;
  s->Close();
  s_DeadSockets.push_back(s);
}

void Bury(qbServer* s) {
  if (!s || s->dead) return;
  s->dead = true;
  if (s->main) s->main->Close();
  s_DeadServers.push_back(s);
}
}  // namespace

void Network_FreeDead() {
  if (s_UpdateDepth > 0) return;
  for (qbSocket* s : s_DeadSockets) delete s;
  for (qbServer* s : s_DeadServers) delete s;
  s_DeadSockets.clear();
  s_DeadServers.clear();
}

void Network_DestroySocket(qbSocket* socket) {
  Bury(socket);
  Network_FreeDead();
}

void Network_EnterUpdate() { ++s_UpdateDepth; }
void Network_LeaveUpdate() {
  --s_UpdateDepth;
  Network_FreeDead();
}

int32_t Network_AllocSocketSlot() {
  for (int32_t i = 0; i < kSocketSlots; ++i)
    if (!g_SocketSlots[i].inUse) {
      // Resets whatever the slot last held; the lowest free index wins, and a full table gives -1.
      g_SocketSlots[i] = SocketSlot{};
      g_SocketSlots[i].inUse = true;
      return i;
    }
  return -1;
}

int32_t Network_FreeSocketSlot(qbSocket* socket) {
  for (int32_t i = 0; i < kSocketSlots; ++i) {
    SocketSlot& s = g_SocketSlots[i];
    if (!s.inUse || s.socket != socket) continue;
    Bury(s.socket);
    Bury(s.server);
    s = SocketSlot{};
    Network_FreeDead();
    return i;
  }
  return -1;
}

qbSocket* Network_SlotSocket(int32_t slot) {
  if (slot < 0 || slot >= kSocketSlots || !g_SocketSlots[slot].inUse) return nullptr;
  const SocketSlot& s = g_SocketSlots[slot];
  // A server slot answers with its listening socket.
  if (s.server) return s.server->dead ? nullptr : s.server->main;
  return s.socket && !s.socket->dead ? s.socket : nullptr;
}

void Network_Destroy(int32_t slot) {
  if (slot < 0 || slot >= kSocketSlots || !g_SocketSlots[slot].inUse) return;
  SocketSlot& s = g_SocketSlots[slot];
  // Cleared first so that the loops below skip this slot.
  s.inUse = false;
  if (qbServer* server = s.server) {
    for (SocketSlot& other : g_SocketSlots)
      if (other.inUse && other.clientOfServer && other.socket && server->RemoveClient(other.socket))
        other.clientOfServer = false;
    Bury(server);
  }
  if (qbSocket* socket = s.socket) {
    // Any server still watching this socket must let go of it before it is buried.
    for (SocketSlot& other : g_SocketSlots)
      if (other.inUse && other.server) other.server->RemoveClient(socket);
    Bury(socket);
  }
  s = SocketSlot{};
  Network_FreeDead();
}

void Network_DestroyAll() {
  for (int32_t i = 0; i < kSocketSlots; ++i) Network_Destroy(i);
}
