// Socket and server objects: one platform socket with its buffers and receive state, and a listening server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class qbServer;

// The largest packet a header may announce; a peer announcing more is dropped.
constexpr int32_t kNetworkMaxPacket = 16 * 1024 * 1024;
constexpr uint32_t kPacketMagic = 0xDEADC0DE;
constexpr uint32_t kPacketHeaderSize = 12;
constexpr uint32_t kDebugMagic = 0xBE11C0DE;
constexpr uint32_t kDebugHeaderSize = 44;
// The handshake: the server's greeting, the client's reply words and the server's acknowledgement words.
constexpr int32_t kGreetingSize = 18;
extern const char kGreeting[kGreetingSize];
constexpr uint32_t kReplyWordA = 0x5A42C11E, kReplyWordB = 0x0DD5EEDA;
constexpr uint32_t kAckWordC = 0xAC4ED0C0, kAckWordD = 0x600DBEEF;
constexpr int32_t kMaxServerClients = 1014;
// Unsent bytes a socket may hold, the send in hand included; a send past it fails.
constexpr size_t kNetworkMaxQueued = 4 * size_t(kNetworkMaxPacket);
// Unsent bytes all sockets together may hold, closed ones still sending included.
constexpr size_t kNetworkMaxQueuedTotal = 2 * kNetworkMaxQueued;
// A closed stream keeps sending its unsent bytes in later steps, then waits for the peer's end: given up
// after this long without a byte taken from its queue, or this long after the close.
constexpr int64_t kNetworkClosingStallMs = 10000;
constexpr int64_t kNetworkClosingMaxMs = 60000;
// At game end, the longest wait for closed streams' unsent bytes and their peers' ends.
constexpr int32_t kNetworkClosingWaitAtEndMs = 5000;
// A receive or delivery buffer grown past this is given back once its packet has been delivered.
constexpr size_t kNetworkKeptBuffer = 65536;

// What one read pass found.
enum class ReadResult { Nothing = 0, Read = 1, Dropped = -1 };

class qbSocket {
 public:
  explicit qbSocket(int32_t type);
  ~qbSocket();
  qbSocket(const qbSocket&) = delete;
  qbSocket& operator=(const qbSocket&) = delete;

  // Makes the OS socket for types 0 (stream) and 1 (datagrams); -1 for other types or on failure.
  int32_t CreateOSSocket();
  // A datagram socket for type 1 (and 4), a stream socket otherwise.
  int32_t MakeOSSocketForType();
  int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
  int32_t Bind(int32_t port);
  int32_t Listen(int32_t backlog);
  // 0 connected or under way (non-blocking), -1 failed.
  int32_t Connect(const char* address, int32_t port, bool nonBlocking, int32_t timeoutMs);
  int32_t ConnectWithHandshake(const char* address, int32_t port, bool nonBlocking, int32_t timeoutMs);
  // One step of a non-blocking client handshake: 0 failed, 1 going on, 2 connected.
  int32_t HandshakeStep(int32_t timeoutMs);
  // Finishes a non-blocking connect and its handshake (raises the connect event).
  void PollConnect(int32_t timeoutMs);

  // Header and payload; n + 12, or negative when the bytes cannot go out.
  int32_t SendPacket(const uint8_t* bytes, int32_t n);
  // Every byte goes out: what the socket does not take now waits in the outgoing queue and goes in
  // later steps, also after a close. n, or -1 when the socket failed or the bytes would take its
  // queue or all sockets' queues past their bounds (then nothing is sent).
  int32_t Send(const uint8_t* bytes, int32_t n);
  // Sends what the queue holds as far as the socket takes it; false when the socket failed.
  bool FlushOutgoing();
  size_t QueuedBytes() const { return outgoing.size() - outgoingSent; }
  // One datagram, framed or not: its length, -2 when the send failed, -3 when fewer bytes went out.
  int32_t SendTo(const char* address, int32_t port, const uint8_t* bytes, int32_t n, bool framed);
  int32_t Broadcast(int32_t port, const uint8_t* bytes, int32_t n);

  // Reads what has arrived, delivering each complete packet to the server or as a data event.
  ReadResult ReadPackets(qbServer* server);
  void ReceiveDatagrams();
  // Turns delivered bytes into a data event (the payload of a framed packet).
  void DeliverData(const uint8_t* bytes, int32_t n);

  // Closes the socket. A connected stream goes on as a closing socket (below): its queued bytes go out,
  // then its sending side ends and the peer's bytes are dropped until the peer ends, so that the close
  // resets nothing the peer has still to receive.
  void Close();
  bool HasOSSocket() const { return fd >= 0; }

  int fd = -1;
  int broadcastFd = -1;
  int32_t type = 0;
  int32_t state = 0;  // 0 new, 1 awaiting the greeting reply, 2 connected, 3 closed
  bool connecting = false;
  bool handshakeAfterConnect = false;
  bool handshaking = false;
  bool reliable = false;
  bool raw = false;  // a client of a raw server: a partial header is delivered as it is
  bool dead = false;  // destroyed while something may still hold it
  bool lingerOff = false;  // lingering set off with zero time: a close does not wait for the peer
  int32_t handshakeState = 0;
  int64_t handshakeStart = 0;
  int64_t connectStart = 0;
  std::vector<uint8_t> recv;  // its size is the capacity
  std::vector<uint8_t> send;
  std::vector<uint8_t> delivery;
  std::vector<uint8_t> outgoing;  // bytes a send left for later; those before outgoingSent have gone
  size_t outgoingSent = 0;
  int32_t slot = -1;
  std::string address;
  int32_t port = 0;
  int32_t otherPort = 0;
  int32_t readTimeout = 120;
  int32_t writeTimeout = 120;
  int32_t expected = 0;  // 0 no header yet, -1 unframed, else the whole packet's length
  int32_t received = 0;

 private:
  // Whether n more bytes may wait in this socket's queue and in all of them (reported when not).
  bool MayQueue(int32_t n) const;
  bool ReadHeader(ReadResult* result);
  void Deliver(qbServer* server, const uint8_t* bytes, int32_t n);
  // Reads up to n bytes within the wait, servicing this process's servers meanwhile.
  int32_t WaitRead(uint8_t* into, int32_t n, int32_t waitMs);
};

// The sockets a server watches.
class SocketSet {
 public:
  static constexpr int32_t kCapacity = 1024;
  bool Add(qbSocket* s);
  bool Remove(qbSocket* s);
  const std::vector<qbSocket*>& Items() const { return items; }

 private:
  std::vector<qbSocket*> items;
};

class qbServer {
 public:
  explicit qbServer(bool raw);
  ~qbServer();
  qbServer(const qbServer&) = delete;
  qbServer& operator=(const qbServer&) = delete;

  int32_t Init(int32_t type, int32_t port, int32_t maximum);
  void SetSlot(int32_t slot);
  void Process();
  bool RemoveClient(qbSocket* s);
  // Removes and destroys every client (a debugger server's clients hold no table slot).
  void DestroyClients();
  void HandlePacket(qbSocket* client, const uint8_t* bytes, int32_t n);

  qbSocket* main = nullptr;
  SocketSet master;
  std::vector<uint8_t> datagrams = std::vector<uint8_t>(65536);
  int32_t slot = -1;
  bool raw = false;
  bool dead = false;
  int32_t type = 0;
  int32_t maximum = kMaxServerClients;
  int32_t clientCount = 0;
  // A debugger link's server: its clients' packets go to the link, and it listens on 127.0.0.1 only.
  bool debugger = false;
  bool loopbackOnly = false;

 private:
  void ProcessStreams();
  void ProcessDatagrams();
  void AcceptOne();
  void Refuse(int fd, const std::string& ip);
  void Disconnect(qbSocket* client);
  // Destroys a client: through its table slot when it has one; gives that slot or -1.
  int32_t DestroyClient(qbSocket* client);
};

// Closed streams still delivering. One pass sends what each takes now, ends the sending side of those
// emptied, drops what their peers sent, and closes those whose peer has ended, failed or out of time
// (run each step by the network update).
void Network_DrainClosing();
// Drains for at most waitMs, closing at once those whose peer has acknowledged everything, then closes
// every closing socket (at game end).
void Network_FinishClosing(int32_t waitMs);

// The handshake messages, exposed for tests of the wire format.
std::vector<uint8_t> Network_GreetingReply();
std::vector<uint8_t> Network_Acknowledgement();
// Little-endian words.
uint32_t Network_ReadWord(const uint8_t* p);
void Network_WriteWord(uint8_t* p, uint32_t v);
// The -networkdebug dump lines of the bytes.
std::string Network_Dump(const uint8_t* bytes, int32_t n);
