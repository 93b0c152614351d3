// Reliable datagrams: sending with a number and checksum, receiving once, batched acknowledgements and resends.
#include "runner/networking/Network_Rely.h"

#include <cstring>
#include <list>
#include <string>

#include "platform/sys/Clock.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Support/Checksum.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/networking/Network_Socket.h"
#include "runner/networking/Network_Table.h"

namespace {

constexpr int32_t kRing = 255;
constexpr int64_t kAckAfterUs = 1000000;
constexpr int64_t kResendAfterUs = 3000000;
constexpr int32_t kHeader = 12;
// A datagram still unacknowledged this long after its first send is given up; a peer silent this long
// with nothing to acknowledge is forgotten.
constexpr int64_t kGiveUpUs = 30000000;
constexpr int64_t kForgetPeerUs = 60000000;

struct RelyPeer {
  std::string address;
  int32_t port = 0;
  int32_t slot = -1;
  uint32_t ring[kRing] = {};
  int32_t start = 0;
  int32_t end = 0;
  int64_t lastAck = 0;
  int64_t lastHeard = 0;
  int32_t Waiting() const { return end >= start ? end - start : end - start + kRing; }
};

// A datagram kept until acknowledged: it lives in the buffer table (a fast buffer), which the record frees
// when the datagram is acknowledged or dropped. The serial tells the record's buffer from a later one that a
// script made in its slot after deleting it.
struct RelyPending {
  uint32_t id = 0;
  int32_t buffer = -1;
  uint64_t serial = 0;
  std::string address;
  int32_t port = 0;
  int32_t slot = -1;
  int64_t sent = 0;
  int64_t first = 0;
};

uint32_t s_NextId = 1;
std::list<RelyPeer> s_Peers;
std::list<RelyPending> s_Pending;

// The bytes of the record's buffer while it is still the one the record made.
bool DatagramBytes(const RelyPending& p, const uint8_t** data, int32_t* n) {
  uint8_t* block = nullptr;
  size_t size = 0, used = 0;
  if (Buffer_Serial(p.buffer) != p.serial || !Buffer_GetBlock(p.buffer, &block, &size, &used)) return false;
  *data = block;
  *n = int32_t(size);
  return true;
}

void FreeDatagram(const RelyPending& p) {
  if (Buffer_Serial(p.buffer) == p.serial) Buffer_Delete(p.buffer);
}

// A new fast buffer holding the header (checksum over bytes 4.., kind, id) and the body; its index.
int32_t BuildDatagram(uint32_t kind, uint32_t id, const uint8_t* body, int32_t n) {
  int32_t index = Buffer_Create(kHeader + n, eBufferKind_Fast, 1);
  uint8_t* d = nullptr;
  size_t size = 0, used = 0;
  if (!Buffer_GetBlock(index, &d, &size, &used)) return -1;
  std::memset(d, 0, size);
  Network_WriteWord(&d[4], kind);
  Network_WriteWord(&d[8], id);
  if (n > 0) std::memcpy(&d[kHeader], body, size_t(n));
  Network_WriteWord(&d[0], CRC32_Buffer(&d[4], uint32_t(size - 4)));
  return index;
}

// The datagram sent unframed through the slot's socket; -2 when the slot has none or the buffer is gone.
int32_t SendThrough(const RelyPending& p) {
  qbSocket* s = Network_SlotSocket(p.slot);
  const uint8_t* d = nullptr;
  int32_t n = 0;
  if (!s || !DatagramBytes(p, &d, &n)) return -2;
  return s->SendTo(p.address.c_str(), p.port, d, n, false);
}

// Sends a numbered datagram and keeps it until acknowledged; the send's result.
int32_t SendKept(uint32_t kind, int32_t slot, const char* address, int32_t port, const uint8_t* body, int32_t n) {
  uint32_t id = s_NextId++;
  RelyPending p;
  p.id = id;
  p.buffer = BuildDatagram(kind, id, body, n);
  p.serial = Buffer_Serial(p.buffer);
  p.address = address ? address : "";
  p.port = port;
  p.slot = slot;
  p.sent = p.first = zb::sys::ClockNowUs();
  int32_t rc = SendThrough(p);
  s_Pending.push_back(std::move(p));
  return rc;
}

RelyPeer& FindPeer(const char* address, int32_t port, int32_t slot) {
  for (RelyPeer& p : s_Peers)
    if (p.address == address && p.port == port && p.slot == slot) {
      p.lastHeard = zb::sys::ClockNowUs();
      return p;
    }
  RelyPeer p;
  p.address = address;
  p.port = port;
  p.slot = slot;
  p.lastAck = p.lastHeard = zb::sys::ClockNowUs();
  s_Peers.push_back(p);
  return s_Peers.back();
}

void FlushAcks(RelyPeer& peer) {
  int32_t waiting = peer.Waiting();
  if (waiting == 0) return;
  // The list goes through a buffer of the table, as the acknowledgement it is copied into does.
  int32_t list = Buffer_Create(waiting * 4, eBufferKind_Fast, 1);
  uint8_t* ids = nullptr;
  size_t size = 0, used = 0;
  if (Buffer_GetBlock(list, &ids, &size, &used)) {
    for (int32_t k = 0, i = peer.start; k < waiting; ++k, i = (i + 1) % kRing) Network_WriteWord(&ids[size_t(k) * 4], peer.ring[i]);
    SendKept(2, peer.slot, peer.address.c_str(), peer.port, ids, waiting * 4);
  }
  Buffer_Delete(list);
  peer.start = peer.end;
  peer.lastAck = zb::sys::ClockNowUs();
}

// True for an id not seen before from this peer.
bool Record(int32_t slot, const char* address, int32_t port, uint32_t id) {
  RelyPeer& peer = FindPeer(address, port, slot);
  for (uint32_t seen : peer.ring)
    if (seen == id) {
      DebugConsole("Already received packet %d from %s:%d\n", int32_t(id), address, port);
      return false;
    }
  peer.ring[peer.end] = id;
  peer.end = (peer.end + 1) % kRing;
  if (peer.Waiting() == kRing - 1) FlushAcks(peer);
  return true;
}

// Removes the pending datagram with the id that was sent to this peer through this slot.
void Acknowledge(uint32_t id, int32_t slot, const char* address, int32_t port) {
  for (auto it = s_Pending.begin(); it != s_Pending.end(); ++it)
    if (it->id == id && it->slot == slot && it->port == port && it->address == address) {
      FreeDatagram(*it);
      s_Pending.erase(it);
      return;
    }
}

}  // namespace

int32_t RelySend(int32_t slot, const char* address, int32_t port, const uint8_t* bytes, int32_t size) {
  int32_t rc = SendKept(1, slot, address, port, bytes, size);
  if (rc > kHeader) return rc - kHeader;
  if (rc == -2 || rc == -3) return rc;
  return -4;
}

bool RelyReceive(int32_t slot, const uint8_t* bytes, int32_t n, const char* address, int32_t port,
                 const uint8_t** payload, int32_t* payloadSize) {
  // Too short for its kind's header: dropped without reading past the end.
  if (n < 8) return false;
  if (Network_ReadWord(bytes) != CRC32_Buffer(bytes + 4, uint32_t(n - 4))) {
    DebugConsole("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
    return false;
  }
  uint8_t kind = bytes[4];
  if (kind == 0) {
    *payload = bytes + 8;
    *payloadSize = n - 8;
    return true;
  }
  if (kind != 1 && kind != 2) {
    DebugConsole("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
    return false;
  }
  if (n < kHeader) return false;
  if (!Record(slot, address, port, Network_ReadWord(bytes + 8))) return false;
  if (kind == 1) {
    *payload = bytes + kHeader;
    *payloadSize = n - kHeader;
    return true;
  }
  for (int32_t at = kHeader; at + 4 <= n; at += 4) Acknowledge(Network_ReadWord(bytes + at), slot, address, port);
  return false;
}

void RelyUpdate() {
  int64_t now = zb::sys::ClockNowUs();
  for (RelyPeer& peer : s_Peers)
    if (now - peer.lastAck > kAckAfterUs) FlushAcks(peer);
  s_Peers.remove_if([now](const RelyPeer& p) { return p.Waiting() == 0 && now - p.lastHeard > kForgetPeerUs; });
  while (!s_Pending.empty()) {
    RelyPending& oldest = s_Pending.front();
    if (now - oldest.sent <= kResendAfterUs) return;
    RelyPending p = std::move(oldest);
    s_Pending.pop_front();
    if (now - p.first > kGiveUpUs) {
      DebugConsole("RELY: giving up on packet %d to %s:%d\n", int32_t(p.id), p.address.c_str(), p.port);
      FreeDatagram(p);
      continue;
    }
    if (SendThrough(p) < 0) {
      FreeDatagram(p);
      continue;
    }
    p.sent = now;
    s_Pending.push_back(std::move(p));
    return;
  }
}

void RelyReset() {
  s_NextId = 1;
  s_Peers.clear();
  for (const RelyPending& p : s_Pending) FreeDatagram(p);
  s_Pending.clear();
}
