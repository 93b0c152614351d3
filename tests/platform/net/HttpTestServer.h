// A tiny HTTP server on 127.0.0.1 for tests: one thread per connection, requests recorded, answers by a handler.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

// Serves canned HTTP replies on a loopback port chosen by the system. The constructor listens and
// starts an acceptor thread, which hands each connection to a worker; the worker reads one
// request, records it, sends the handler's raw answer and closes. Recorded requests and the worker
// list share one mutex, and Requests returns a copy that a test can inspect freely. Destruction
// stops the acceptor before it waits for the workers.
struct Request {
  std::string method, path;
  std::map<std::string, std::string> headers;  // names as sent
  std::string body;
};

// The raw response for a request.
using Handler = std::function<std::string(const Request&)>;

// Each line in extraHeaders must bring its own "\r\n", since the blank line that ends the headers
// is added straight after it.
inline std::string Response(int status, const std::string& body, const std::string& extraHeaders = "") {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

class Server {
 public:
  explicit Server(Handler h) : handler(std::move(h)) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zeroed, so the port is 0 and the system picks a free one; getsockname reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 32);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // Started last, when the socket listens and the members the thread uses are constructed and
    // set.
    acceptor = std::thread([this] { AcceptLoop(); });
  }
  ~Server() {
    stopping = true;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // Only the acceptor adds to workers, so once it has ended the list can be walked without the
    // lock.
    acceptor.join();
    for (auto& t : workers) t.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> g(lock);
    return seen;
  }

 private:
  void AcceptLoop() {
    while (!stopping) {
      int c = ::accept(fd, nullptr, nullptr);
      if (c < 0) return;
      // Held while the list grows; a worker that is quick to record its request waits here for the
      // same lock.
      std::lock_guard<std::mutex> g(lock);
      workers.emplace_back([this, c] { Serve(c); });
    }
  }
  static bool ReadRequest(int c, Request* r) {
    std::string data;
    char chunk[4096];
    size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      data.append(chunk, size_t(n));
    }
    std::string head = data.substr(0, end);
    // A read may run past the blank line, so what follows it is already the start of the body.
    r->body = data.substr(end + 4);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    r->method = first.substr(0, first.find(' '));
    // Takes what lies between the first and last space: in "GET /a HTTP/1.1" they are at 3 and 6,
    // so 2 characters, "/a".
    r->path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
      size_t e = head.find("\r\n", pos);
      // The last header has no line end here, because head was cut just before it.
      if (e == std::string::npos) e = head.size();
      std::string line = head.substr(pos, e - pos);
      size_t colon = line.find(": ");
      if (colon != std::string::npos) r->headers[line.substr(0, colon)] = line.substr(colon + 2);
      pos = e + 2;
    }
    // The count test comes first because operator[] would add an empty entry to the recorded
    // headers. Names are matched exactly as sent.
    size_t want = r->headers.count("Content-Length") ? std::strtoul(r->headers["Content-Length"].c_str(), nullptr, 10) : 0;
    while (r->body.size() < want) {
      ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      r->body.append(chunk, size_t(n));
    }
    return true;
  }
  void Serve(int c) {
    Request r;
    if (ReadRequest(c, &r)) {
      {
        // Recorded before answering, so a client that has its reply will find its request in
        // Requests. The lock is released before the handler runs, so handlers can run at the same
        // time.
        std::lock_guard<std::mutex> g(lock);
        seen.push_back(r);
      }
      std::string out = handler(r);
      size_t sent = 0;
      while (sent < out.size()) {
        // One send may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
      }
    }
    ::close(c);
  }

  Handler handler;
  int fd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  std::mutex lock;
  std::vector<std::thread> workers;
  std::vector<Request> seen;
};

}  // namespace httptest
