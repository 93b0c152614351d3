// The socket calls over POSIX sockets and poll().
#include "platform/net/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zb::net {
namespace {

// Turns POSIX IPv4 socket calls into plain integers, strings and flags, so callers handle only
// descriptors and dotted addresses. A failure usually passes through Fail(), which copies errno
// into this per-thread slot for LastError(). Success does not clear the slot, so it means
// something only right after a failed call on the same thread. Servers go through Bind, Listen and
// Accept; clients through Resolve and Connect, then WaitWritable if the connection is still under
// way. Reads do not wait, even on a blocking descriptor, while Send and SendTo follow the
// descriptor's own mode.
thread_local int t_LastError = 0;

// Must run directly after the failing call, since another library call in between may overwrite
// errno.
int Fail() {
  t_LastError = errno;
  return -1;
}

// Folds any non-negative result to 0, so it suits calls whose positive value carries no meaning.
int Check(int rc) { return rc < 0 ? Fail() : 0; }

sockaddr_in AddressOf(const char* dottedIp, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, dottedIp ? dottedIp : "", &a.sin_addr) != 1) a.sin_addr.s_addr = htonl(INADDR_NONE);
  return a;
}

std::string Dotted(const sockaddr_in& a) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

// SOCK_CLOEXEC sets the flag as the descriptor is made, leaving no moment in which a fork and exec
// on another thread could inherit it.
int MakeSocket(int type) {
  int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  return fd < 0 ? Fail() : fd;
}

int SetInt(int fd, int level, int option, int value) {
  return Check(::setsockopt(fd, level, option, &value, sizeof value));
}

}  // namespace

int MakeStream() { return MakeSocket(SOCK_STREAM); }
int MakeDatagram() { return MakeSocket(SOCK_DGRAM); }

int SetNoDelay(int fd) { return SetInt(fd, IPPROTO_TCP, TCP_NODELAY, 1); }
// Has to come before Bind to have an effect on that bind.
int SetReuseAddress(int fd) { return SetInt(fd, SOL_SOCKET, SO_REUSEADDR, 1); }
int SetBroadcast(int fd) { return SetInt(fd, SOL_SOCKET, SO_BROADCAST, 1); }

// Linger on with a time of zero makes close() drop unsent data and reset a TCP connection. With
// l_onoff at 0 the time would be ignored.
int SetLingerZero(int fd) {
  linger l{};
  l.l_onoff = 1;
  l.l_linger = 0;
  return Check(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int SetNonBlocking(int fd, bool on) {
  // The current flags are read first so that only O_NONBLOCK changes.
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return Fail();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return Check(::fcntl(fd, F_SETFL, flags));
}

int SetTimeouts(int fd, int readMs, int writeMs) {
  // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us. Zero for both means
  // no time limit.
  timeval r{readMs / 1000, (readMs % 1000) * 1000};
  timeval w{writeMs / 1000, (writeMs % 1000) * 1000};
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &r, sizeof r) < 0) return Fail();
  return Check(::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &w, sizeof w));
}

int Bind(int fd, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  return Check(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
}

int BindLoopback(int fd, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return Check(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
}

// After a bind to port 0 this tells which port the system picked. A failure here does not update
// LastError().
int LocalPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  return ntohs(a.sin_port);
}

int Listen(int fd, int backlog) { return Check(::listen(fd, backlog)); }

// Either output may be null. They are written only after a successful accept, so on failure they
// keep their old values.
int Accept(int fd, std::string* ip, int* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int c = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  if (c < 0) return Fail();
  if (ip) *ip = Dotted(a);
  if (port) *port = ntohs(a.sin_port);
  return c;
}

// An empty datagram also counts as 0 here; NextDatagramSize tells it apart from no datagram at
// all.
int PendingBytes(int fd) {
  int n = 0;
  if (::ioctl(fd, FIONREAD, &n) < 0) return 0;
  return n > 0 ? n : 0;
}

int NextDatagramSize(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) < 0) return Fail();
  // Needed before the peek, because on a TCP socket MSG_TRUNC has another meaning. LastError() is
  // left unchanged on this path.
  if (type != SOCK_DGRAM) return -1;  // a stream holds no datagrams
  // With MSG_TRUNC a peek gives the datagram's whole length, also when it is empty.
  ssize_t n = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
  return n < 0 ? Fail() : int(n);
}

// With nothing waiting the result is -1 and LastError() is EWOULDBLOCK, so callers must tell that
// from a real failure. n must not be negative, as it is converted to size_t.
int Receive(int fd, void* data, int n) {
  ssize_t got = ::recv(fd, data, size_t(n), MSG_DONTWAIT);
  return got < 0 ? Fail() : int(got);
}

// A datagram longer than n is cut to n bytes and the rest is lost; size the buffer with
// NextDatagramSize.
int ReceiveFrom(int fd, void* data, int n, std::string* ip, int* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t got = ::recvfrom(fd, data, size_t(n), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &len);
  if (got < 0) return Fail();
  if (ip) *ip = Dotted(a);
  if (port) *port = ntohs(a.sin_port);
  return int(got);
}

// MSG_NOSIGNAL turns a write to a closed stream into an EPIPE error instead of a SIGPIPE, which
// would end the process by default. The count may be below n, so callers must send the remainder
// themselves.
int Send(int fd, const void* data, int n) {
  ssize_t sent = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
  return sent < 0 ? Fail() : int(sent);
}

int SendSome(int fd, const void* data, int n) {
  ssize_t sent = ::send(fd, data, size_t(n), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (sent >= 0) return int(sent);
  // A full send buffer or an interrupted call counts as no progress, not as an error, and leaves
  // LastError() untouched.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  return Fail();
}

int SendTo(int fd, const void* data, int n, const char* dottedIp, int port) {
  sockaddr_in a = AddressOf(dottedIp, port);
  ssize_t sent = ::sendto(fd, data, size_t(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return sent < 0 ? Fail() : int(sent);
}

int Connect(int fd, const char* dottedIp, int port) {
  sockaddr_in a = AddressOf(dottedIp, port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return 0;
  // The attempt goes on in the background. Wait with WaitWritable and read its pending error to
  // learn the outcome.
  if (errno == EINPROGRESS || errno == EWOULDBLOCK) {
    t_LastError = errno;
    return 1;
  }
  return Fail();
}

// True does not mean connected: poll also wakes for a refused connection, so *pendingError must be
// 0 as well. On a timeout *pendingError is not written.
bool WaitWritable(int fd, int timeoutMs, int* pendingError) {
  pollfd p{fd, POLLOUT, 0};
  // A negative time would make poll wait forever; here it becomes a check without waiting.
  int rc = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (rc <= 0) {
    if (rc < 0) Fail();
    return false;
  }
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so a second call would no longer see the same error.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) err = errno;
  if (pendingError) *pendingError = err;
  return true;
}

int PollReadable(const std::vector<int>& fds, std::vector<bool>* readable) {
  std::vector<pollfd> p(fds.size());
  // poll skips negative descriptors, so a kNoSocket entry keeps its place and is reported as not
  // readable.
  for (size_t i = 0; i < fds.size(); ++i) p[i] = {fds[i], POLLIN, 0};
  readable->assign(fds.size(), false);
  int rc = ::poll(p.data(), p.size(), 0);
  if (rc < 0) return Fail();
  // Hang-ups and errors count as readable so that the caller's next receive meets the end or the
  // error.
  for (size_t i = 0; i < fds.size(); ++i) (*readable)[i] = (p[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return rc;
}

bool IsConnectedStream(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) < 0 || type != SOCK_STREAM) return false;
  sockaddr_in a{};
  // getsockopt has overwritten len with the size of an int, so it must be reset to the address
  // size.
  len = sizeof a;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
}

int ShutdownWrite(int fd) { return Check(::shutdown(fd, SHUT_WR)); }

// After ShutdownWrite, a count that falls to 0 shows the peer has acknowledged everything.
int UnacknowledgedBytes(int fd) {
  int n = 0;
  if (::ioctl(fd, TIOCOUTQ, &n) < 0) return Fail();
  return n;
}

void Close(int fd) {
  if (fd < 0) return;
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Local names and dotted addresses are answered without a lookup; others may block in getaddrinfo.
// A failed lookup does not update LastError().
std::string Resolve(const char* name) {
  if (!name) return "";
  if (std::strcmp(name, "localhost") == 0) return "127.0.0.1";
  in_addr a{};
  if (inet_pton(AF_INET, name, &a) == 1) return name;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &list) != 0 || !list) return "";
  // The cast holds because the hints ask for AF_INET only. The first address in the list is used,
  // and it is copied out before the list is freed.
  std::string out = Dotted(*reinterpret_cast<sockaddr_in*>(list->ai_addr));
  ::freeaddrinfo(list);
  return out;
}

int LastError() { return t_LastError; }

const char* ErrorLine(int code) {
  switch (code) {
    case EINTR: return "Error (WSAEINTR): interrupted system call\n";
    case EBADF: return "Error (WSAEBADF): bad file number\n";
    case EACCES: return "Error (WSAEACCES): permission denied\n";
    case EFAULT: return "Error (WSAEFAULT): bad address\n";
    case EINVAL: return "Error (WSAEINVAL): invalid argument\n";
    case EMFILE: return "Error (WSAEMFILE): too many open files\n";
    // On Linux EAGAIN has the same value, so it gets this line too, and a case of its own would
    // not compile.
    case EWOULDBLOCK: return "Error (WSAEWOULDBLOCK): operation would block\n";
    case EINPROGRESS: return "Error (WSAEINPROGRESS): operation now in progress\n";
    case EALREADY: return "Error (WSAEALREADY): operation already in progress\n";
    case ENOTSOCK: return "Error (WSAENOTSOCK): socket operation on non-socket\n";
    case EDESTADDRREQ: return "Error (WSAEDESTADDRREQ): destination address required\n";
    case EMSGSIZE: return "Error (WSAEDESTADDRREQ): message too long\n";
    case EPROTOTYPE: return "Error (WSAEPROTOTYPE): protocol wrong type for socket\n";
    case ENOPROTOOPT: return "Error (WSAEPROTOTYPE): bad protocol option / protocol not available\n";
    case EPROTONOSUPPORT: return "Error (WSAEPROTONOSUPPORT): protocol not suppported\n";
    case EOPNOTSUPP: return "Error (WSAEOPNOTSUPP): operation not supported on socket\n";
    case ETIMEDOUT: return "Error (WSAETIMEDOUT): Connection timed out.\n";
    case ECONNREFUSED: return "Error (WSAECONNREFUSED): Connection refused.\n";
    default: return "";
  }
}

}  // namespace zb::net
