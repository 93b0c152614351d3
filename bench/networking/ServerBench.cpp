// Framed packets per second through a loopback server with 32 clients, read by the per-step update.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/net/Sockets.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"

namespace {

// A loopback port nothing listens on now.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Whether any client socket of the server still has bytes waiting.
bool ServerHasWaiting(const std::vector<int>& clients) {
  for (int slot : clients) {
    qbSocket* s = g_SocketSlots[slot].socket;
    if (s && zb::net::PendingBytes(s->fd) > 0) return true;
  }
  return false;
}

void BM_PacketsThroughServer(benchmark::State& state) {
  const int kClients = 32;
  const int size = int(state.range(0));
  int32_t index = -1;
  if (!Function_Find("buffer_create", &index)) Function_Buffer_Init();
  if (!Function_Find("ds_map_create", &index)) Function_Data_Structures_Init();
  if (!Function_Find("network_create_socket", &index)) Function_Network_Init(false);
  int port = FreePort();
  auto* server = new qbServer(false);
  if (server->Init(0, port, kClients) != 0) {
    state.SkipWithError("no server port");
    delete server;
    return;
  }
  int serverSlot = Network_AllocSocketSlot();
  server->SetSlot(serverSlot);
  g_SocketSlots[serverSlot].server = server;
  std::vector<qbSocket*> senders;
  for (int i = 0; i < kClients; ++i) {
    auto* s = new qbSocket(0);
    s->slot = Network_AllocSocketSlot();
    g_SocketSlots[s->slot].socket = s;
    s->recv.resize(65536);
    if (s->ConnectWithHandshake("127.0.0.1", port, false, 5000) != 0) {
      state.SkipWithError("connect failed");
      Network_DestroyAll();
      return;
    }
    senders.push_back(s);
  }
  std::vector<int> clients;
  for (int i = 0; i < kSocketSlots; ++i)
    if (g_SocketSlots[i].inUse && g_SocketSlots[i].clientOfServer) clients.push_back(i);
  std::vector<uint8_t> payload(size_t(size), 0x5A);
  for (auto _ : state) {
    for (qbSocket* s : senders) s->SendPacket(payload.data(), size);
    do Network_Update();
    while (ServerHasWaiting(clients));
  }
  state.counters["packets"] = benchmark::Counter(double(state.iterations()) * kClients, benchmark::Counter::kIsRate);
  state.counters["clients"] = double(clients.size());
  Network_DestroyAll();
}
BENCHMARK(BM_PacketsThroughServer)->Arg(64)->Arg(4096)->UseRealTime();

}  // namespace
