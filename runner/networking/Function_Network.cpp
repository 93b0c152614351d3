// The network_* built-ins over the socket table.
#include <algorithm>
#include <string>

#include "platform/net/Sockets.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/networking/Network_Rely.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"

namespace {

// Clearing the old value first lets a handler store its failure result up front and call this
// again once it has the real one.
void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

void SetText(RValue& r, const std::string& text) {
  RValue_Clear(&r);
  RValue::InitString(&r, text.c_str());
}

// The bytes of a buffer argument and the count to send (never past the buffer's end); false for no buffer.
bool BufferBytes(RValue* args, int32_t bufferArg, int32_t sizeArg, const uint8_t** bytes, int32_t* n) {
  Buffer_Standard* b = Buffer_Get(Arg_GetInt32(args, bufferArg));
  if (!b) return false;
  // A size of 250 on a 100-byte buffer becomes 100 and -5 becomes 0, so a negative size counts as
  // an empty payload, not as a failure.
  int32_t size = Arg_GetInt32(args, sizeArg);
  *bytes = b->m_Data;
  *n = std::clamp(size, 0, b->m_Size);
  return true;
}

// Claims a slot and stores a new socket object in it, without opening an OS socket; null when the
// table is full.
qbSocket* MakeSocket(int32_t type) {
  if (type == 2) ShowRuntimeError("Error: Bluetooth not yet implemented");
  int32_t slot = Network_AllocSocketSlot();
  if (slot < 0) {
    ShowRuntimeError("Cannot allocate any more sockets");
    return nullptr;
  }
  auto* s = new qbSocket(type);
  s->slot = slot;
  // A starting size of 64 KiB: ReadPackets and ReceiveDatagrams enlarge the buffer when more has
  // to fit.
  s->recv.resize(65536);
  g_SocketSlots[slot].socket = s;
  return s;
}

void F_CreateSocket(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  qbSocket* s = MakeSocket(Arg_GetInt32(args, 0));
  // Types 1 and 4 need their datagram socket at once, since SendTo answers -2 without a
  // descriptor. The others are left to Connect, which makes a stream socket when there is none.
  if (s && (s->type == 1 || s->type == 4)) s->MakeOSSocketForType();
  SetReal(r, s ? s->slot : -1);
}

void F_CreateSocketExt(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  int32_t port = Arg_GetInt32(args, 1);
  qbSocket* s = MakeSocket(Arg_GetInt32(args, 0));
  if (!s) return SetReal(r, -1);
  int32_t slot = s->slot;
  // The OS socket has to exist before Bind can use it. Type 3 skips the bind, so the port argument
  // has no effect for it. Either failure gives the slot up and answers -1.
  if (s->MakeOSSocketForType() < 0 || (s->type != 3 && s->Bind(port) != 0)) {
    Network_Destroy(slot);
    return SetReal(r, -1);
  }
  SetReal(r, slot);
}

void CreateServer(RValue& r, RValue* args, bool raw) {
  // Stored first, so that every early return below reports failure.
  SetReal(r, -1);
  int32_t type = Arg_GetInt32(args, 0), port = Arg_GetInt32(args, 1), maximum = Arg_GetInt32(args, 2);
  // The accepted range is 1 to kMaxServerClients, both ends included.
  if (maximum > kMaxServerClients) {
    ShowRuntimeError("Maximum number of clients for server must be less than %d on this platform", kMaxServerClients);
    return;
  }
  if (maximum < 1) {
    ShowRuntimeError("Maximum number of clients for server cannot be less than 1");
    return;
  }
  if (type == 2) ShowRuntimeError("Error: Bluetooth not yet implemented");
  int32_t slot = Network_AllocSocketSlot();
  if (slot < 0) {
    ShowRuntimeError("Cannot allocate anymore sockets");
    return;
  }
  auto* server = new qbServer(raw);
  // Init opens, binds and, for a stream type, listens. It answers -1 for a type it does not know,
  // 2 among them.
  if (server->Init(type, port, maximum) != 0) {
    delete server;
    // No server will use the reserved slot, so it goes back to its default state.
    g_SocketSlots[slot] = SocketSlot{};
    return;
  }
  // SetSlot also hands the slot to the main socket, which Init creates, so it has to come after
  // Init.
  server->SetSlot(slot);
  g_SocketSlots[slot].server = server;
  SetReal(r, slot);
}

// The raw flag is copied to accepted clients: without it a client must answer the greeting before
// it counts as connected, with it the connect event is raised on accept.
void F_CreateServer(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) { CreateServer(r, args, false); }
void F_CreateServerRaw(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) { CreateServer(r, args, true); }

// The socket (not server) of a slot argument for connecting; reports a bad index.
qbSocket* ConnectTarget(RValue* args) {
  int32_t slot = Arg_GetInt32(args, 0);
  // The range test comes first, so a bad index is not used to read the table. A slot that holds
  // just a server has no socket and gives null too.
  qbSocket* s = slot >= 0 && slot < kSocketSlots && g_SocketSlots[slot].inUse ? g_SocketSlots[slot].socket : nullptr;
  if (!s || s->dead) ShowRuntimeError("Illegal socket index");
  return s && !s->dead ? s : nullptr;
}

void F_Connect(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  // Tested before the handler reads arguments 0 to 2.
  if (argc != 3) {
    ShowRuntimeError("Illegal argument count");
    return;
  }
  qbSocket* s = ConnectTarget(args);
  if (!s) return;
  // A std::string must not be built from a null pointer, so a missing string becomes an empty one.
  std::string address = Arg_GetString(args, 1) ? Arg_GetString(args, 1) : "";
  // When blocking, this may wait for the connect timeout and then up to 5 seconds each for the
  // greeting and the acknowledgement. When non-blocking, 0 means just that the connect is under
  // way; PollConnect raises an event with the outcome.
  SetReal(r, s->ConnectWithHandshake(address.c_str(), Arg_GetInt32(args, 2), g_NetworkOptions.nonBlocking,
                                     g_NetworkOptions.connectTimeout));
}

void F_ConnectRaw(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, 0);
  qbSocket* s = ConnectTarget(args);
  if (!s) return;
  std::string address = Arg_GetString(args, 1) ? Arg_GetString(args, 1) : "";
  // Connect alone, with no greeting awaited or answered, so the peer may speak any protocol.
  SetReal(r, s->Connect(address.c_str(), Arg_GetInt32(args, 2), g_NetworkOptions.nonBlocking,
                        g_NetworkOptions.connectTimeout));
}

void F_SendPacket(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  qbSocket* s = Network_SlotSocket(Arg_GetInt32(args, 0));
  const uint8_t* bytes = nullptr;
  int32_t n = 0;
  // The result counts the 12-byte header: a payload of 100 bytes answers 112. Some of it may still
  // wait in the socket's queue.
  if (s && BufferBytes(args, 1, 2, &bytes, &n)) SetReal(r, s->SendPacket(bytes, n));
}

void F_SendRaw(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  qbSocket* s = Network_SlotSocket(Arg_GetInt32(args, 0));
  const uint8_t* bytes = nullptr;
  int32_t n = 0;
  // The count is what the socket accepted, sent or queued, with no header added.
  if (s && BufferBytes(args, 1, 2, &bytes, &n)) SetReal(r, s->Send(bytes, n));
}

void F_SendBroadcast(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  qbSocket* s = Network_SlotSocket(Arg_GetInt32(args, 0));
  if (!s) return;
  const uint8_t* bytes = nullptr;
  int32_t n = 0;
  if (!BufferBytes(args, 2, 3, &bytes, &n)) {
    ShowRuntimeError("Illegal Buffer ID");
    return;
  }
  int32_t rc = s->Broadcast(Arg_GetInt32(args, 1), bytes, n);
  // Broadcast answers 0 for success, so the byte count is put in its place; -2 and -3 pass
  // through.
  SetReal(r, rc < 0 ? rc : n);
}

void SendUdp(RValue& r, RValue* args, bool raw) {
  SetReal(r, -1);
  int32_t slot = Arg_GetInt32(args, 0);
  qbSocket* s = Network_SlotSocket(slot);
  const uint8_t* bytes = nullptr;
  int32_t n = 0;
  if (!s || !BufferBytes(args, 3, 4, &bytes, &n)) return;
  std::string address = Arg_GetString(args, 1) ? Arg_GetString(args, 1) : "";
  int32_t port = Arg_GetInt32(args, 2);
  // The slot is passed, not the socket, because a kept datagram looks its socket up again at every
  // resend. The result counts the payload alone: 100 bytes answer 100.
  if (!raw && s->reliable) return SetReal(r, RelySend(slot, address.c_str(), port, bytes, n));
  // Framed unless raw, and here the header is counted: 100 bytes answer 112 framed and 100 raw.
  SetReal(r, s->SendTo(address.c_str(), port, bytes, n, !raw));
}

void F_SendUdp(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) { SendUdp(r, args, false); }
void F_SendUdpRaw(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) { SendUdp(r, args, true); }

void F_Resolve(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  const char* name = Arg_GetString(args, 0);
  SetText(r, zb::net::Resolve(name ? name : ""));
}

void F_Destroy(RValue&, CInstance*, CInstance*, int32_t, RValue* args) { Network_Destroy(Arg_GetInt32(args, 0)); }

void F_SetTimeout(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  qbSocket* s = Network_SlotSocket(Arg_GetInt32(args, 0));
  // The socket stores both values even when it has no descriptor yet. The answer is then -1, but
  // Connect applies them to the stream socket it makes.
  if (s) SetReal(r, s->SetTimeouts(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_SetConfig(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, 0);
  int32_t option = Arg_GetInt32(args, 0), value = Arg_GetInt32(args, 1);
  // For options 2 to 4 the value is a slot; for 0 and 1 it is the setting itself and must not be
  // looked up.
  qbSocket* s = option >= 2 && option <= 4 ? Network_SlotSocket(value) : nullptr;
  switch (option) {
    // In milliseconds, handed to later connects.
    case 0: g_NetworkOptions.connectTimeout = value; break;
    case 1: g_NetworkOptions.nonBlocking = value != 0; break;
    // Sends by network_send_udp then go through RelySend, and incoming datagrams through
    // RelyReceive. The peer has to use the same format, as a datagram with a wrong checksum is
    // dropped.
    case 2: if (s) s->reliable = true; break;
    case 3: if (s) s->reliable = false; break;
    case 4:
      if (s && s->fd >= 0) {
        if (zb::net::SetLingerZero(s->fd) != 0) {
          DebugConsole("Error (0x%08x): Could not set socket option\n", zb::net::LastError());
          SetReal(r, -1);
        } else {
          // Close passes this on to the closing socket, which then closes once its queue is empty
          // instead of waiting for the peer to end.
          s->lingerOff = true;
        }
      }
      break;
    default:
      ShowRuntimeError("network_set_config : unknown parameter");
      SetReal(r, -1);
  }
}

}  // namespace

void Function_Network_Init(bool networkDebug) {
  Network_DestroyAll();
  RelyReset();
  g_NetworkOptions = NetworkOptions{};
  // Set after the options are reset, which would otherwise wipe it.
  g_NetworkOptions.debugDump = networkDebug;
  // The first number matches the arguments the handler reads: network_send_udp reads 0 to 4 and
  // registers 5. Change both together.
  Function_Add("network_create_socket", F_CreateSocket, 1, 0);
  Function_Add("network_create_socket_ext", F_CreateSocketExt, 2, 0);
  Function_Add("network_create_server", F_CreateServer, 3, 0);
  Function_Add("network_create_server_raw", F_CreateServerRaw, 3, 0);
  Function_Add("network_connect", F_Connect, 3, 0);
  Function_Add("network_connect_raw", F_ConnectRaw, 3, 0);
  Function_Add("network_send_packet", F_SendPacket, 3, 0);
  Function_Add("network_send_raw", F_SendRaw, 3, 0);
  Function_Add("network_send_broadcast", F_SendBroadcast, 4, 0);
  Function_Add("network_send_udp", F_SendUdp, 5, 0);
  Function_Add("network_send_udp_raw", F_SendUdpRaw, 5, 0);
  Function_Add("network_resolve", F_Resolve, 1, 0);
  Function_Add("network_destroy", F_Destroy, 1, 0);
  Function_Add("network_set_timeout", F_SetTimeout, 3, 0);
  Function_Add("network_set_config", F_SetConfig, 2, 0);
}
