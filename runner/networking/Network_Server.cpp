// qbServer and SocketSet: accepting, refusing, reading and dropping the clients of a listening server.
#include <algorithm>
#include <cstring>

#include "platform/net/Sockets.h"
#include "runner/core/Code/Console.h"
#include "runner/networking/Debug_Link.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"

namespace net = zb::net;

bool SocketSet::Add(qbSocket* s) {
  // Adding a socket twice succeeds and leaves a single entry.
  if (std::find(items.begin(), items.end(), s) != items.end()) return true;
  auto empty = std::find(items.begin(), items.end(), nullptr);
  // Places emptied by Remove are filled before the list grows, so the capacity test below is
  // reached just when no place is free.
  if (empty != items.end()) {
    *empty = s;
    return true;
  }
  if (int32_t(items.size()) >= kCapacity) return false;
  items.push_back(s);
  return true;
}

// Empties the place instead of erasing it, so a walk over the list, such as the one in
// DestroyClients, stays valid while clients are removed. Readers must therefore skip null entries.
bool SocketSet::Remove(qbSocket* s) {
  auto it = std::find(items.begin(), items.end(), s);
  if (it == items.end()) return false;
  *it = nullptr;
  return true;
}

qbServer::qbServer(bool r) : raw(r) {}

// Frees the main socket alone; accepted clients are dropped through DestroyClients.
qbServer::~qbServer() { delete main; }

// Answers 0 or -1. After a failed step main is null again, so Process does nothing and the
// destructor does not delete it a second time.
int32_t qbServer::Init(int32_t t, int32_t p, int32_t max) {
  if (t != 0 && t != 1 && t != 3 && t != 4) return -1;
  type = t;
  maximum = max;
  main = new qbSocket(t);
  if (main->CreateOSSocket() != 0 || !main->HasOSSocket()) {
    DebugConsole("Error: Can't open main server socket\n");
    delete main;
    main = nullptr;
    return -1;
  }
  // Address reuse affects a later bind, so it is set first. The other branch needs no such step,
  // as qbSocket::Bind sets it itself before a retry.
  if (loopbackOnly) net::SetReuseAddress(main->fd);
  int32_t rc = loopbackOnly ? net::BindLoopback(main->fd, p) : main->Bind(p);
  if (rc != 0) {
    DebugConsole("cannot bind port %d", rc);
    delete main;
    main = nullptr;
    return -1;
  }
  if (t == 0 || t == 3) {
    if (main->Listen(5) != 0) {
      DebugConsole("cannot listen on selected port");
      delete main;
      main = nullptr;
      return -1;
    }
  }
  // With port 0 the system picks the port, so the real one is read back. Stream clients copy this
  // value.
  main->port = loopbackOnly && p == 0 ? net::LocalPort(main->fd) : p;
  // The listening socket shares the set with its clients so that one poll covers both; walks that
  // mean clients alone have to skip it.
  master.Add(main);
  return 0;
}

void qbServer::SetSlot(int32_t s) {
  slot = s;
  // A datagram server delivers its data through the main socket, which therefore carries the
  // server's slot.
  if (main) main->slot = s;
}

bool qbServer::RemoveClient(qbSocket* s) {
  // The count drops just when the client really was in the set, so a second call changes nothing.
  // The object itself is not freed here.
  if (s == main || !master.Remove(s)) return false;
  --clientCount;
  return true;
}

// Copy what is still needed from the client before this call. A client without a slot, such as a
// debugger's, answers -1.
int32_t qbServer::DestroyClient(qbSocket* client) {
  if (client->slot >= 0) return Network_FreeSocketSlot(client);
  Network_DestroySocket(client);
  return -1;
}

void qbServer::DestroyClients() {
  for (qbSocket* s : master.Items())
    if (s && s != main && RemoveClient(s)) DestroyClient(s);
}

void qbServer::Process() {
  if (dead || !main) return;
  if (type == 0 || type == 3) ProcessStreams();
  else ProcessDatagrams();
}

void qbServer::Refuse(int fd, const std::string& ip) {
  DebugConsole("Client Refused: %s\n", ip.c_str());
  if (net::Send(fd, "ZB:BYE", 6) < 6) DebugConsole("send error");
  // No socket object owns this descriptor yet, so it has to be closed here.
  net::Close(fd);
}

void qbServer::AcceptOne() {
  std::string ip;
  int otherPort = 0;
  // Accepted before the limit is tested, so a surplus connection leaves the listen queue and is
  // told, instead of keeping the main socket readable. With a maximum of 2, the third client is
  // refused.
  int fd = net::Accept(main->fd, &ip, &otherPort);
  if (fd < 0) {
    DebugConsole("%s", net::ErrorLine(net::LastError()));
    return;
  }
  if (clientCount >= maximum) {
    Refuse(fd, ip);
    return;
  }
  // A debugger client belongs to the link alone: game code never sees it in the socket table.
  int32_t clientSlot = debugger ? -1 : Network_AllocSocketSlot();
  if (!debugger && clientSlot < 0) {
    Refuse(fd, ip);
    return;
  }
  auto* client = new qbSocket(type);
  client->fd = fd;
  net::SetNonBlocking(fd, true);
  client->recv.resize(4096);
  client->slot = clientSlot;
  client->raw = raw;
  if (clientSlot >= 0) {
    g_SocketSlots[clientSlot].clientOfServer = true;
    g_SocketSlots[clientSlot].socket = client;
  }
  ++clientCount;
  // Counted and added before the greeting goes out, because the failure path below undoes both
  // through RemoveClient.
  master.Add(client);
  client->address = ip;
  client->otherPort = otherPort;
  DebugConsole("Client(%d) Connected: %s\n", clientSlot, ip.c_str());
  client->port = main->port;
  if (!raw) {
    // State 1 waits for the greeting's reply; HandlePacket moves the client to 2 and raises the
    // connect event.
    client->state = 1;
    if (net::Send(fd, kGreeting, kGreetingSize) < kGreetingSize) {
      DebugConsole("send error");
      RemoveClient(client);
      DestroyClient(client);
    }
    return;
  }
  client->state = 2;
  // Raised last, when the client is fully set up, as the event may run code that closes it.
  Network_RaiseServerEvent(slot, clientSlot, client->port, client->otherPort, client->address.c_str(), true);
}

void qbServer::Disconnect(qbSocket* client) {
  DebugConsole("Client(%d) Disconnected: %s\n", client->slot, client->address.c_str());
  // Copied first, since the event below is raised after the client has been destroyed.
  int32_t keptPort = client->port, keptOther = client->otherPort, before = client->state;
  std::string keptAddress = client->address;
  RemoveClient(client);
  client->Close();
  client->state = 3;
  int32_t freed = DestroyClient(client);
  if (debugger) {
    if (before == 2) Debug_OnDebuggerGone();
    return;
  }
  // A client that never got to state 2 raised no connect event, so it raises no disconnect event
  // either.
  if (before == 2) Network_RaiseServerEvent(slot, freed, keptPort, keptOther, keptAddress.c_str(), false);
}

void qbServer::ProcessStreams() {
  // A copy, because events raised during the walk may add or remove clients.
  std::vector<qbSocket*> working = master.Items();
  // What earlier sends left waiting goes out first.
  for (qbSocket* s : working)
    if (s && s != main && !s->dead) s->FlushOutgoing();
  std::vector<int> fds;
  std::vector<qbSocket*> owners;
  for (qbSocket* s : working)
    if (s && s->fd >= 0) {
      // The two lists grow together, so readable[i] belongs to owners[i].
      fds.push_back(s->fd);
      owners.push_back(s);
    }
  std::vector<bool> readable;
  int rc = net::PollReadable(fds, &readable);
  if (rc == 0) return;
  if (rc < 0) {
    DebugConsole("%s", net::ErrorLine(net::LastError()));
    return;
  }
  for (size_t i = 0; i < owners.size() && !dead; ++i) {
    qbSocket* s = owners[i];
    if (!readable[i]) continue;
    if (s == main) {
      AcceptOne();
      continue;
    }
    // A client taken out of the set by an event earlier in this walk is no longer read here.
    const auto& now = master.Items();
    if (s->dead || std::find(now.begin(), now.end(), s) == now.end()) continue;
    // An event may have serviced this server already (a blocking connect does); read only what is still there.
    std::vector<bool> still;
    if (net::PollReadable({s->fd}, &still) < 1 || !still[0]) continue;
    // A stream that polls readable yet yields no bytes has ended or failed, so Nothing means
    // disconnect just as Dropped does.
    if (s->ReadPackets(this) != ReadResult::Read) Disconnect(s);
  }
}

void qbServer::ProcessDatagrams() {
  std::vector<bool> readable;
  if (net::PollReadable({main->fd}, &readable) < 1 || !readable[0]) return;
  // Read until nothing waits: an empty datagram is taken off and dropped, so it never holds up the next.
  while (!dead && main->fd >= 0) {
    int32_t waiting = net::NextDatagramSize(main->fd);
    if (waiting < 0) break;
    // The spare 32768 bytes save a resize for slightly larger datagrams later: 40000 waiting bytes
    // give a buffer of 72768.
    if (size_t(waiting) > datagrams.size()) datagrams.resize(size_t(waiting) + 32768);
    std::string ip;
    int from = 0;
    int32_t got = net::ReceiveFrom(main->fd, datagrams.data(), int32_t(datagrams.size()), &ip, &from);
    if (got < 0) break;
    if (got == 0) continue;
    // One socket serves every sender, so its address and ports are overwritten to name the sender
    // of the datagram being delivered.
    main->address = ip;
    main->port = from;
    main->otherPort = from;
    // Delivery may lead back into this server, as a blocking connect services servers while it
    // waits, and that would overwrite the shared buffer.
    std::vector<uint8_t> copy(datagrams.begin(), datagrams.begin() + got);
    HandlePacket(main, copy.data(), got);
  }
}

void qbServer::HandlePacket(qbSocket* client, const uint8_t* bytes, int32_t n) {
  if (client->state == 1) {
    std::vector<uint8_t> reply = Network_GreetingReply();
    // The length is tested before the compare reads 12 bytes. The reply has 16, but the last four
    // are not checked.
    bool good = n >= 12 && std::memcmp(bytes, reply.data(), 12) == 0;
    if (!good) {
      DebugConsole("ERROR: login failed\n");
      RemoveClient(client);
      client->Close();
      DestroyClient(client);
      return;
    }
    std::vector<uint8_t> ack = Network_Acknowledgement();
    // Sent before the connect event, so that the client gets the acknowledgement ahead of any data
    // a handler sends.
    net::Send(client->fd, ack.data(), int(ack.size()));
    client->state = 2;
    if (debugger) Debug_OnDebuggerConnected();
    else Network_RaiseServerEvent(slot, client->slot, client->port, client->otherPort, client->address.c_str(), true);
    return;
  }
  // Datagram types have no login, so their state is not asked; a stream client must have reached
  // state 2.
  if (client->state != 2 && type != 1 && type != 4) return;
  // On a debugger's connection only debugger packets are requests; anything else is data.
  bool request = n >= 8 && Network_ReadWord(bytes) == kDebugMagic && Network_ReadWord(bytes + 4) == kDebugHeaderSize;
  if (debugger && request) Debug_OnDebuggerPacket(client, bytes, n);
  else if (!debugger || Debug_MayRaiseEvents()) client->DeliverData(bytes, n);
  else DebugConsole("Debugger link: %d bytes that are no request dropped while game code cannot take them\n", n);
}
