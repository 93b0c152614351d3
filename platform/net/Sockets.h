// Thin calls over the system's sockets: making, binding, connecting, sending, receiving and polling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::net {

constexpr int kNoSocket = -1;

// A stream socket or a datagram socket; kNoSocket on failure.
int MakeStream();
int MakeDatagram();
// 0 on success, -1 on failure (LastError() holds the reason).
int SetNoDelay(int fd);
int SetLingerZero(int fd);
int SetNonBlocking(int fd, bool on);
int SetTimeouts(int fd, int readMs, int writeMs);
int SetReuseAddress(int fd);
int SetBroadcast(int fd);
// Binds to the port on all local IPv4 addresses.
int Bind(int fd, int port);
// Binds to the port on 127.0.0.1 only (port 0: one the system picks).
int BindLoopback(int fd, int port);
// The port a socket is bound to, or -1.
int LocalPort(int fd);
int Listen(int fd, int backlog);
// The accepted descriptor with the peer's dotted address and port, or kNoSocket.
int Accept(int fd, std::string* ip, int* port);
// Bytes waiting to be read (the next datagram's size for datagram sockets); 0 when none or on error.
int PendingBytes(int fd);
// The size of the next datagram waiting (0 for an empty one); -1 when none waits or on error.
int NextDatagramSize(int fd);
// Counts of bytes moved; 0 for a closed stream; -1 on error (or when the call would block).
int Receive(int fd, void* data, int n);
int ReceiveFrom(int fd, void* data, int n, std::string* ip, int* port);
int Send(int fd, const void* data, int n);
// Sends what the socket takes now without waiting: the count (0 when it would block), -1 on error.
int SendSome(int fd, const void* data, int n);
int SendTo(int fd, const void* data, int n, const char* dottedIp, int port);
// 0 connected, 1 under way (non-blocking), -1 failed.
int Connect(int fd, const char* dottedIp, int port);
// Whether the socket becomes writable within the time; *pendingError gets the socket's pending error.
bool WaitWritable(int fd, int timeoutMs, int* pendingError);
// Marks which of the descriptors are readable now; -1 when the wait failed, else the count readable.
int PollReadable(const std::vector<int>& fds, std::vector<bool>* readable);
// Whether the socket is a stream connected to a peer (not listening, not connecting, not ended by a reset).
bool IsConnectedStream(int fd);
// Ends the sending direction: what the socket holds still goes out, then the end. 0, or -1 on failure.
int ShutdownWrite(int fd);
// Bytes the socket has taken that the peer has not acknowledged (the end included once sent); -1 when unknown.
int UnacknowledgedBytes(int fd);
// Shuts down both directions and closes.
void Close(int fd);
// The dotted IPv4 address of a name ("localhost" and dotted addresses as they are); "" when unknown.
std::string Resolve(const char* name);
// The last error of a socket call, and its console line ("" for codes without one).
int LastError();
const char* ErrorLine(int code);

}  // namespace zb::net
