// The socket table of game code, the process-wide network options, the per-step update and its events.
#pragma once

#include <cstdint>

class qbSocket;
class qbServer;

constexpr int32_t kSocketSlots = 1024;

struct SocketSlot {
  bool inUse = false;
  bool clientOfServer = false;
  qbSocket* socket = nullptr;
  qbServer* server = nullptr;
};
extern SocketSlot g_SocketSlots[kSocketSlots];

struct NetworkOptions {
  int32_t connectTimeout = 50000;  // milliseconds (option 0)
  bool nonBlocking = false;        // option 1
  bool debugDump = false;          // -networkdebug
};
extern NetworkOptions g_NetworkOptions;

// The lowest free slot, cleared and marked in use; -1 when all are taken.
int32_t Network_AllocSocketSlot();
// Frees the slot holding the socket (destroying it); its slot or -1.
int32_t Network_FreeSocketSlot(qbSocket* socket);
// Destroys a socket that holds no slot (a debugger client); freed once no update runs.
void Network_DestroySocket(qbSocket* socket);
// Bracket every pass that processes sockets: sockets and servers destroyed meanwhile are freed
// only when the outermost pass has ended.
void Network_EnterUpdate();
void Network_LeaveUpdate();
// The socket of a slot in use (a server's main socket for a server slot), or null.
qbSocket* Network_SlotSocket(int32_t slot);
void Network_Destroy(int32_t slot);
void Network_DestroyAll();

// The per-step update: connects, servers, plain sockets, closed sockets' unsent bytes, the reliable
// datagrams, then the Steam tick.
void Network_Update();
void Network_ProcessServers();
void Network_RaiseServerEvent(int32_t server, int32_t client, int32_t port, int32_t otherPort, const char* ip,
                              bool connected);
void Network_RaiseConnectEvent(int32_t slot, bool succeeded);
void Network_RaiseDataEvent(int32_t slot, int32_t buffer, int32_t size);

// Clears the table and registers the network_* built-ins; networkDebug turns on the send and receive dumps.
void Function_Network_Init(bool networkDebug);

// The datagram send of every socket; tests replace it to lose datagrams.
using NetworkSendToFn = int (*)(int fd, const void* data, int n, const char* dottedIp, int port);
extern NetworkSendToFn g_NetworkSendTo;
