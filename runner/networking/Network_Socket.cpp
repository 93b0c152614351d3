// qbSocket: the platform socket's set-up, connects and the client handshake, framed sends and the stream reader.
#include "runner/networking/Network_Socket.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/net/Sockets.h"
#include "platform/sys/Clock.h"
#include "runner/core/Code/Console.h"
#include "runner/networking/Network_Rely.h"
#include "runner/networking/Network_Table.h"

namespace net = zb::net;

const char kGreeting[kGreetingSize] = "XP:Dwlcrp-Driwndo";

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Whether the bytes in hand could still become a packet or debugger header.
bool MayBeHeader(const uint8_t* bytes, int32_t n) {
  uint8_t magic[4], debug[4];
  Network_WriteWord(magic, kPacketMagic);
  Network_WriteWord(debug, kDebugMagic);
  int32_t m = n < 4 ? n : 4;
  return std::memcmp(bytes, magic, size_t(m)) == 0 || std::memcmp(bytes, debug, size_t(m)) == 0;
}

// A closed stream socket that still delivers what was answered as sent: its queued bytes go out, then
// its sending side ends, and what the peer sends is read and dropped until the peer ends too (closing a
// socket with unread bytes resets the connection, and the system drops what it has not sent yet).
struct ClosingSocket {
  int fd = -1;
  std::vector<uint8_t> bytes;
  size_t sent = 0;
  std::string address;
  int64_t closedMs = 0;
  int64_t progressMs = 0;
  bool shut = false;    // the sending side has ended
  bool lingers = true;  // false: lingering is off, so it closes as soon as its queue is empty
};
std::vector<ClosingSocket> s_Closing;
// Every socket object, for the bound on the unsent bytes of all of them.
std::vector<const qbSocket*> s_Sockets;

size_t Unsent(const ClosingSocket& c) { return c.bytes.size() - c.sent; }

// Unsent bytes of every socket's queue and of the closing sockets.
size_t QueuedEverywhere() {
  size_t total = 0;
  for (const qbSocket* s : s_Sockets) total += s->QueuedBytes();
  for (const ClosingSocket& c : s_Closing) total += Unsent(c);
  return total;
}

// Reads and drops what the peer sent, at most 1 MiB a pass: 1 once the peer has ended, -1 when the
// connection failed, 0 otherwise.
int DropIncoming(int fd) {
  uint8_t scratch[16384];
  for (size_t dropped = 0; dropped < (size_t(1) << 20);) {
    std::vector<bool> readable;
    if (net::PollReadable({fd}, &readable) < 1 || !readable[0]) return 0;
    int got = net::Receive(fd, scratch, int(sizeof scratch));
    if (got == 0) return 1;
    if (got < 0) return -1;
    dropped += size_t(got);
  }
  return 0;
}

// One pass over a closing socket: sends what it takes, ends its sending side once its queue is empty and
// drops what the peer sent. Whether it is done (*failed: the connection failed). At the game's end it is
// also done once the peer has acknowledged every byte and the end: nothing it sent can be lost then.
bool AdvanceClosing(ClosingSocket& c, int64_t now, bool ending, bool* failed) {
  while (Unsent(c) > 0) {
    size_t left = Unsent(c);
    int sent = net::SendSome(c.fd, c.bytes.data() + c.sent, int(left < INT32_MAX ? left : INT32_MAX));
    if (sent < 0) *failed = true;
    if (sent <= 0) break;
    c.sent += size_t(sent);
    c.progressMs = now;
  }
  if (*failed) return true;
  if (Unsent(c) == 0) {
    std::vector<uint8_t>().swap(c.bytes);
    c.sent = 0;
    if (!c.lingers) return true;
    if (!c.shut) {
      if (net::ShutdownWrite(c.fd) != 0) return true;  // no longer connected: nothing more goes out
      c.shut = true;
    }
  }
  int peer = DropIncoming(c.fd);
  if (peer < 0) {
    *failed = true;
    return true;
  }
  // A peer that ended its side may still read: the queue goes out first.
  if (c.shut && (peer > 0 || (ending && net::UnacknowledgedBytes(c.fd) == 0))) return true;
  return false;
}

// Closes a closing socket's OS socket, dropping what the peer sent last.
void CloseNow(ClosingSocket& c) {
  if (c.lingers) DropIncoming(c.fd);
  net::Close(c.fd);
  c.fd = -1;
}

// Closes a closing socket that is done, failed or out of time, reporting the bytes that did not go out.
void EndClosing(ClosingSocket& c, bool failed) {
  if (Unsent(c) > 0)
    DebugConsole("%zu bytes not sent to %s after the socket was closed: %s\n", Unsent(c), c.address.c_str(),
                 failed ? "the connection failed" : "the peer took too long");
  CloseNow(c);
}

// One pass over every closing socket; those done, failed or out of time are closed.
void DrainClosing(bool ending) {
  int64_t now = SteadyMs();
  for (size_t i = 0; i < s_Closing.size();) {
    ClosingSocket& c = s_Closing[i];
    bool failed = false;
    bool done = AdvanceClosing(c, now, ending, &failed);
    bool stalled = now - c.progressMs > kNetworkClosingStallMs, late = now - c.closedMs > kNetworkClosingMaxMs;
    if (!done && !stalled && !late) {
      ++i;
      continue;
    }
    EndClosing(c, failed);
    s_Closing.erase(s_Closing.begin() + std::ptrdiff_t(i));
  }
}

// Gives back the memory of a buffer that grew for one large packet, keeping the usual size.
void ReleaseLarge(std::vector<uint8_t>* v, size_t keep) {
  if (v->capacity() <= kNetworkKeptBuffer) return;
  std::vector<uint8_t> kept(keep < v->size() ? keep : v->size());
  if (!kept.empty()) std::memcpy(kept.data(), v->data(), kept.size());
  v->swap(kept);
}

}  // namespace

uint32_t Network_ReadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Network_WriteWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> Network_GreetingReply() {
  std::vector<uint8_t> r(16, 0);
  Network_WriteWord(&r[0], kReplyWordA);
  Network_WriteWord(&r[4], kReplyWordB);
  Network_WriteWord(&r[8], 16);
  return r;
}

std::vector<uint8_t> Network_Acknowledgement() {
  std::vector<uint8_t> r(12, 0);
  Network_WriteWord(&r[0], kAckWordC);
  Network_WriteWord(&r[4], kAckWordD);
  Network_WriteWord(&r[8], 12);
  return r;
}

std::string Network_Dump(const uint8_t* bytes, int32_t n) {
  std::string out;
  char cell[16];
  for (int32_t line = 0; line < n; line += 16) {
    int32_t end = line + 16 < n ? line + 16 : n;
    std::snprintf(cell, sizeof cell, "%08x :: ", line);
    out += cell;
    for (int32_t i = line; i < end; ++i) {
      std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
      out += cell;
    }
    out += '\t';
    for (int32_t i = line; i < end; ++i) {
      char c = char(bytes[i]);
      bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      out += ' ';
      out += plain ? c : '.';
    }
    out += '\n';
  }
  return out;
}

qbSocket::qbSocket(int32_t t) : type(t) { s_Sockets.push_back(this); }

qbSocket::~qbSocket() {
  Close();
  net::Close(broadcastFd);
  broadcastFd = -1;
  s_Sockets.erase(std::find(s_Sockets.begin(), s_Sockets.end(), this));
}

int32_t qbSocket::MakeOSSocketForType() {
  fd = (type == 1 || type == 4) ? net::MakeDatagram() : net::MakeStream();
  return fd;
}

int32_t qbSocket::CreateOSSocket() {
  if (type != 0 && type != 1) return -1;
  if (fd < 0) {
    fd = type == 0 ? net::MakeStream() : net::MakeDatagram();
    if (fd < 0) {
      DebugConsole("Error: Can't create socket\n");
      return -1;
    }
  }
  if (type == 0 && net::SetNoDelay(fd) != 0) {
    DebugConsole("Error (0x%8x): Could not set socket option\n", net::LastError());
    return net::LastError();
  }
  if (net::SetNonBlocking(fd, true) != 0) DebugConsole("Error: Can't put socket into ASYNC mode\n");
  SetTimeouts(readTimeout, writeTimeout);
  return 0;
}

int32_t qbSocket::SetTimeouts(int32_t readMs, int32_t writeMs) {
  readTimeout = readMs;
  writeTimeout = writeMs;
  return fd < 0 ? -1 : net::SetTimeouts(fd, readMs, writeMs);
}

int32_t qbSocket::Bind(int32_t p) {
  if (net::Bind(fd, p) == 0) return 0;
  DebugConsole("Error (0x%8x): Can't bind port\n", net::LastError());
  DebugConsole("Setting SO_REUSEADDR and retrying...");
  net::SetReuseAddress(fd);
  int32_t rc = net::Bind(fd, p);
  if (rc != 0) DebugConsole("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", net::LastError());
  return rc;
}

int32_t qbSocket::Listen(int32_t backlog) {
  int32_t rc = net::Listen(fd, backlog);
  if (rc != 0) DebugConsole("Error: Can't listen to socket\n");
  return rc;
}

int32_t qbSocket::Connect(const char* name, int32_t p, bool nonBlocking, int32_t timeoutMs) {
  connecting = handshaking = handshakeAfterConnect = false;
  expected = received = 0;
  std::string ip = net::Resolve(name);
  if (ip.empty()) return -1;
  address = ip;
  port = p;
  if (fd < 0) {
    fd = net::MakeStream();
    if (fd < 0) return -1;
    net::SetTimeouts(fd, readTimeout, writeTimeout);  // a stalled peer cannot hold a send for long
  }
  net::SetNoDelay(fd);
  if (net::SetNonBlocking(fd, true) != 0) DebugConsole("ioctlsocket failed with error: %ld\n", long(net::LastError()));
  int rc = net::Connect(fd, ip.c_str(), p);
  if (rc < 0) {
    DebugConsole("Error (0x%8x): Could not set socket option\n", net::LastError());
    Close();
    return -1;
  }
  if (nonBlocking) {
    connecting = true;
    connectStart = zb::sys::ClockNowUs();
    return 0;
  }
  int err = 0;
  if (!net::WaitWritable(fd, timeoutMs, &err)) {
    DebugConsole("Socket timeout connecting\n");
    Close();
    return -1;
  }
  if (err != 0) {
    // A refused or failed connect: nothing can be sent on it.
    DebugConsole("%s", net::ErrorLine(err));
    Close();
    return -1;
  }
  // Sends block again; reads never wait (they ask for what is pending).
  net::SetNonBlocking(fd, false);
  return 0;
}

int32_t qbSocket::WaitRead(uint8_t* into, int32_t n, int32_t waitMs) {
  int64_t end = SteadyMs() + waitMs;
  for (;;) {
    if (net::PendingBytes(fd) > 0) {
      int32_t got = net::Receive(fd, into, n);
      if (got != 0) return got;
    }
    if (SteadyMs() >= end) return 0;
    Network_ProcessServers();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int32_t qbSocket::ConnectWithHandshake(const char* name, int32_t p, bool nonBlocking, int32_t timeoutMs) {
  int32_t rc = Connect(name, p, nonBlocking, timeoutMs);
  if (rc != 0) return rc;
  if (nonBlocking) {
    handshakeAfterConnect = true;
    return 0;
  }
  uint8_t greeting[kGreetingSize];
  int32_t got = WaitRead(greeting, kGreetingSize, 5000);
  if (got != kGreetingSize || std::memcmp(greeting, kGreeting, kGreetingSize) != 0) {
    Close();
    return -1;
  }
  std::vector<uint8_t> reply = Network_GreetingReply();
  net::Send(fd, reply.data(), int(reply.size()));
  uint8_t ack[12];
  got = WaitRead(ack, 12, 5000);
  if (got != 12 || std::memcmp(ack, Network_Acknowledgement().data(), 12) != 0) {
    Close();
    return -1;
  }
  DebugConsole("Socket Connected.\n");
  return 0;
}

int32_t qbSocket::HandshakeStep(int32_t timeoutMs) {
  int64_t now = zb::sys::ClockNowUs();
  if (handshakeState == 0) {
    handshakeStart = now;
    DebugConsole("handshake start %lld\n", static_cast<long long>(handshakeStart));
    handshakeState = 1;
    return 1;
  }
  bool expired = now - handshakeStart > int64_t(timeoutMs) * 1000;
  int32_t pending = net::PendingBytes(fd);
  if (handshakeState == 1) {
    DebugConsole("handshake wait1 peek %d\n", pending);
    if (expired && pending == 0) {
      DebugConsole("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(handshakeStart),
                   static_cast<long long>(now));
      Close();
      return 0;
    }
    if (!expired && pending < kGreetingSize) {
      DebugConsole("handshake wait1 %d < %d\n", pending, kGreetingSize);
      return 1;
    }
    uint8_t greeting[kGreetingSize];
    int32_t got = pending == kGreetingSize ? net::Receive(fd, greeting, kGreetingSize) : -1;
    if (got >= 0) DebugConsole("handshake wait1 read %d\n", got);
    if (got != kGreetingSize || std::memcmp(greeting, kGreeting, kGreetingSize) != 0) {
      Close();
      return 0;
    }
    std::vector<uint8_t> reply = Network_GreetingReply();
    net::Send(fd, reply.data(), int(reply.size()));
    handshakeStart = now;
    handshakeState = 3;
    return 1;
  }
  DebugConsole("handshake wait2 peek %d\n", pending);
  if (expired && pending == 0) {
    Close();
    return 0;
  }
  if (pending != 12) {
    if (!expired && pending < 12) return 1;
    Close();  // too many bytes, or a late partial acknowledgement
    return 0;
  }
  uint8_t ack[12];
  if (net::Receive(fd, ack, 12) != 12 || std::memcmp(ack, Network_Acknowledgement().data(), 12) != 0) {
    Close();
    return 0;
  }
  DebugConsole("Socket Connected.\n");
  return 2;
}

void qbSocket::PollConnect(int32_t timeoutMs) {
  if (connecting) {
    int err = 0;
    bool writable = fd >= 0 && net::WaitWritable(fd, 0, &err);
    if (!writable || err != 0) {
      // A refused connect fails at once; one still under way fails when its time is up.
      bool refused = writable && err != 0;
      if (refused || zb::sys::ClockNowUs() - connectStart > int64_t(timeoutMs) * 1000) {
        connecting = false;
        Close();
        Network_RaiseConnectEvent(slot, false);
      }
      return;
    }
    connecting = false;
    if (handshakeAfterConnect) {
      handshakeState = 0;
      handshaking = true;
    } else {
      Network_RaiseConnectEvent(slot, true);
      return;
    }
  }
  if (!handshaking) return;
  int32_t r = HandshakeStep(timeoutMs);
  if (r == 0) {
    connecting = handshaking = false;
    Close();
    Network_RaiseConnectEvent(slot, false);
  } else if (r == 2) {
    handshaking = false;
    Network_RaiseConnectEvent(slot, true);
  }
}

int32_t qbSocket::SendPacket(const uint8_t* bytes, int32_t n) {
  if (fd < 0 || n < 0 || n > INT32_MAX - int32_t(kPacketHeaderSize)) return -1;
  // Refused before the packet is copied.
  if (!FlushOutgoing() || !MayQueue(n + int32_t(kPacketHeaderSize))) return -1;
  if (send.size() < size_t(n) + kPacketHeaderSize) send.resize(size_t(n) + kPacketHeaderSize);
  Network_WriteWord(&send[0], kPacketMagic);
  Network_WriteWord(&send[4], kPacketHeaderSize);
  Network_WriteWord(&send[8], uint32_t(n));
  if (n > 0) std::memcpy(&send[kPacketHeaderSize], bytes, size_t(n));
  if (g_NetworkOptions.debugDump) DebugConsole("WRI : %s", Network_Dump(bytes, n).c_str());
  // The header announces the payload only when all of it goes out (now or from the queue).
  int32_t rc = Send(send.data(), n + int32_t(kPacketHeaderSize));
  ReleaseLarge(&send, kNetworkKeptBuffer);
  return rc;
}

bool qbSocket::MayQueue(int32_t n) const {
  size_t queued = QueuedBytes();
  if (queued + size_t(n) > kNetworkMaxQueued) {
    if (queued > 0)
      DebugConsole("Send of %d bytes refused: %zu bytes still wait to go out to %s\n", n, queued, address.c_str());
    else
      DebugConsole("Send of %d bytes to %s refused: a socket holds at most %zu unsent bytes\n", n, address.c_str(),
                   kNetworkMaxQueued);
    return false;
  }
  size_t total = QueuedEverywhere();
  if (total + size_t(n) > kNetworkMaxQueuedTotal) {
    DebugConsole("Send of %d bytes to %s refused: %zu bytes still wait to go out on all sockets\n", n,
                 address.c_str(), total);
    return false;
  }
  return true;
}

int32_t qbSocket::Send(const uint8_t* bytes, int32_t n) {
  if (fd < 0 || n < 0 || !FlushOutgoing()) return -1;
  // Checked before any byte goes out: a send the socket takes only in part must be queued whole.
  if (!MayQueue(n)) return -1;
  size_t queued = QueuedBytes();
  int32_t sent = 0;
  if (queued == 0) {
    sent = net::SendSome(fd, bytes, n);
    if (sent < 0) return -1;
  }
  if (sent < n) {
    if (outgoingSent > 0) {
      outgoing.erase(outgoing.begin(), outgoing.begin() + std::ptrdiff_t(outgoingSent));
      outgoingSent = 0;
    }
    outgoing.insert(outgoing.end(), bytes + sent, bytes + n);
  }
  return n;
}

bool qbSocket::FlushOutgoing() {
  while (outgoingSent < outgoing.size()) {
    size_t left = outgoing.size() - outgoingSent;
    int sent = fd < 0 ? -1 : net::SendSome(fd, outgoing.data() + outgoingSent, int(left < INT32_MAX ? left : INT32_MAX));
    if (sent < 0) {
      DebugConsole("%zu bytes not sent to %s: the connection failed\n", left, address.c_str());
      std::vector<uint8_t>().swap(outgoing);
      outgoingSent = 0;
      return false;
    }
    if (sent == 0) return true;
    outgoingSent += size_t(sent);
  }
  std::vector<uint8_t>().swap(outgoing);
  outgoingSent = 0;
  return true;
}

int32_t qbSocket::SendTo(const char* name, int32_t p, const uint8_t* bytes, int32_t n, bool framed) {
  if (fd < 0) return -2;
  std::vector<uint8_t> datagram;
  if (framed) {
    datagram.resize(size_t(n) + kPacketHeaderSize);
    Network_WriteWord(&datagram[0], kPacketMagic);
    Network_WriteWord(&datagram[4], kPacketHeaderSize);
    Network_WriteWord(&datagram[8], uint32_t(n));
    if (n > 0) std::memcpy(&datagram[kPacketHeaderSize], bytes, size_t(n));
    bytes = datagram.data();
    n += int32_t(kPacketHeaderSize);
  }
  std::string ip = net::Resolve(name);
  if (ip.empty()) return -2;  // nothing can be sent to a name that does not resolve
  int sent = g_NetworkSendTo(fd, bytes, n, ip.c_str(), p);
  if (sent < 0) return -2;
  return sent < n ? -3 : n;
}

int32_t qbSocket::Broadcast(int32_t p, const uint8_t* bytes, int32_t n) {
  if (broadcastFd < 0) {
    broadcastFd = net::MakeDatagram();
    if (broadcastFd < 0) return -2;
    net::SetBroadcast(broadcastFd);
  }
  int sent = g_NetworkSendTo(broadcastFd, bytes, n, "255.255.255.255", p);
  if (sent < 0) return -2;
  return sent < n ? -3 : 0;
}

void qbSocket::Close() {
  // A connected stream closes through the closing sockets: what was answered as sent still goes out.
  if (fd >= 0 && FlushOutgoing() && net::IsConnectedStream(fd)) {
    ClosingSocket c;
    c.fd = fd;
    c.bytes.swap(outgoing);
    c.sent = outgoingSent;
    c.address = address;
    c.closedMs = c.progressMs = SteadyMs();
    c.lingers = !lingerOff;
    outgoingSent = 0;
    fd = -1;
    bool failed = false;
    // A peer that has ended already is done with at once.
    if (AdvanceClosing(c, c.closedMs, false, &failed))
      EndClosing(c, failed);
    else
      s_Closing.push_back(std::move(c));
    return;
  }
  std::vector<uint8_t>().swap(outgoing);
  outgoingSent = 0;
  net::Close(fd);
  fd = -1;
}

void Network_DrainClosing() { DrainClosing(false); }

void Network_FinishClosing(int32_t waitMs) {
  int64_t end = SteadyMs() + waitMs;
  for (;;) {
    DrainClosing(true);
    if (s_Closing.empty() || SteadyMs() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (ClosingSocket& c : s_Closing) {
    if (Unsent(c) > 0)
      DebugConsole("%zu bytes not sent to %s after the socket was closed: the game ended\n", Unsent(c),
                   c.address.c_str());
    CloseNow(c);
  }
  std::vector<ClosingSocket>().swap(s_Closing);
}

// The first bytes of a packet: a whole header, or a partial one. A partial header waits for the rest on
// a framed connection (delivering it would cut the packet stream apart); a raw server's client has it
// delivered with the other bytes of the step.
bool qbSocket::ReadHeader(ReadResult* result) {
  if (net::PendingBytes(fd) < 1) return false;
  if (recv.size() < kPacketHeaderSize) recv.resize(kPacketHeaderSize);
  int32_t got = net::Receive(fd, &recv[size_t(received)], int32_t(kPacketHeaderSize) - received);
  if (got < 1) return false;
  *result = ReadResult::Read;
  received += got;
  if (received < int32_t(kPacketHeaderSize)) {
    if (raw || !MayBeHeader(recv.data(), received)) expected = -1;
    return expected != 0;
  }
  uint32_t magic = Network_ReadWord(&recv[0]), size = Network_ReadWord(&recv[4]), len = Network_ReadWord(&recv[8]);
  int64_t whole = -1;
  if (magic == kPacketMagic && size == kPacketHeaderSize) whole = int64_t(len) + kPacketHeaderSize;
  // A debugger packet's length counts its header; one shorter than the 12 bytes read is those 12 alone.
  else if (magic == kDebugMagic && size == kDebugHeaderSize) whole = len >= kPacketHeaderSize ? int64_t(len) : 12;
  if (whole > kNetworkMaxPacket) {
    DebugConsole("Dropping connection from %s: packet of %lld bytes announced\n", address.c_str(),
                 static_cast<long long>(whole));
    *result = ReadResult::Dropped;
    return false;
  }
  // The buffer grows as the packet's bytes arrive, not to what the header announces.
  expected = whole < 0 ? -1 : int32_t(whole);
  return true;
}

void qbSocket::Deliver(qbServer* server, const uint8_t* bytes, int32_t n) {
  if (server) server->HandlePacket(this, bytes, n);
  else DeliverData(bytes, n);
}

ReadResult qbSocket::ReadPackets(qbServer* server) {
  ReadResult result = ReadResult::Nothing;
  while (fd >= 0 && !dead) {
    if (expected == 0) {
      if (!ReadHeader(&result)) break;
    }
    if (expected > 0 && received >= expected) {
      int32_t n = expected;
      expected = received = 0;
      delivery.assign(recv.begin(), recv.begin() + n);
      Deliver(server, delivery.data(), n);
      ReleaseLarge(&recv, kNetworkKeptBuffer);
      ReleaseLarge(&delivery, 0);
      continue;
    }
    if (received >= int32_t(recv.size())) {
      // Full: a framed packet's buffer doubles up to the packet's length, an unframed run's up to the cap.
      size_t grown = recv.size() * 2;
      if (expected > 0) grown = grown < size_t(expected) ? grown : size_t(expected);
      else if (recv.size() >= size_t(kNetworkMaxPacket)) break;  // an unframed run is delivered at the cap
      recv.resize(grown);
    }
    int32_t room = (expected > 0 ? expected : int32_t(recv.size())) - received;
    if (room > int32_t(recv.size()) - received) room = int32_t(recv.size()) - received;
    if (room < 1 || net::PendingBytes(fd) < 1) break;
    int32_t got = net::Receive(fd, &recv[size_t(received)], room);
    if (got < 1) break;
    result = ReadResult::Read;
    received += got;
  }
  if (result == ReadResult::Dropped) {
    expected = received = 0;
    return result;
  }
  if (expected < 0 && received > 0 && fd >= 0 && !dead) {
    int32_t n = received;
    expected = received = 0;
    delivery.assign(recv.begin(), recv.begin() + n);
    Deliver(server, delivery.data(), n);
    ReleaseLarge(&recv, kNetworkKeptBuffer);
    ReleaseLarge(&delivery, 0);
  }
  return result;
}

void qbSocket::ReceiveDatagrams() {
  // Read until nothing waits: an empty datagram is taken off and dropped, so it never holds up the next.
  while (fd >= 0 && !dead) {
    int32_t waiting = net::NextDatagramSize(fd);
    if (waiting < 0) break;
    if (size_t(waiting) > recv.size()) recv.resize(size_t(waiting) + 32768);
    std::string ip;
    int from = 0;
    int32_t got = net::ReceiveFrom(fd, recv.data(), int32_t(recv.size()), &ip, &from);
    if (got < 0) break;
    if (got == 0) continue;
    address = ip;
    port = from;
    if (!reliable) {
      DeliverData(recv.data(), got);
      continue;
    }
    const uint8_t* payload = nullptr;
    int32_t size = 0;
    std::vector<uint8_t> copy(recv.begin(), recv.begin() + got);
    if (RelyReceive(slot, copy.data(), got, ip.c_str(), from, &payload, &size)) DeliverData(payload, size);
  }
}
