/*
 * Runs a real socket server inside the test process. One thread accepts connections and starts
 * another for each, which parses a single request, passes it to the handler with a connection to
 * write on, and then closes the socket. The handler therefore runs off the test's thread, possibly
 * several times at once, and must guard any state it shares. Destroying the server waits for the
 * handlers to return.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client's tests: each request is answered by the
// test's handler writing raw bytes, and the connection is closed afterwards.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavik::services {

struct TestRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
};

class TestConnection {
 public:
  explicit TestConnection(int fd) : fd_(fd) {}
  // The kernel may take just part of the bytes, so this loops over the remainder. MSG_NOSIGNAL
  // turns a client that has gone away into a false result instead of a SIGPIPE that would end the
  // test.
  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }
  // Each line in headers must end with its own CRLF, because Content-Length is appended right
  // behind it.
  void respond(int status, std::string_view reason, const std::string& headers, std::string_view body) const {
    send("HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\nConnection: close\r\n" + headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    send(body);
  }
  void redirect(int status, const std::string& location) const {
    respond(status, "Redirect", "Location: " + location + "\r\n", "moved");
  }
  // The size goes out in hex, so 26 bytes are announced as 1a. Empty data produces 0 and a blank
  // line, which ends a chunked body. The handler must already have sent a head that announces
  // chunked encoding.
  void chunk(std::string_view data) const {
    char size[32];
    snprintf(size, sizeof size, "%zx\r\n", data.size());
    send(size);
    send(data);
    send("\r\n");
  }
  // True when the client closed the connection within the time.
  bool waitForClose(int milliseconds) const {
    pollfd p{fd_, POLLIN, 0};
    char byte;
    // Readable with nothing to receive means closed. If a byte does arrive, it is consumed and the
    // answer is false.
    return ::poll(&p, 1, milliseconds) > 0 && ::recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_;
};

class TestHttpServer {
 public:
  using Handler = std::function<void(const TestRequest&, const TestConnection&)>;

  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("test server: bind failed");
    // The port was left at 0 for the kernel to choose a free one, so it has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    acceptor_ = std::thread([this] { acceptLoop(); });
  }
  // Shutting the listener down makes the blocked accept fail, which ends acceptLoop. Once that
  // thread is joined no connection can be added, and the remaining ones can be joined in turn.
  ~TestHttpServer() {
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    std::lock_guard lock(mutex_);
    for (auto& t : connections_) t.join();
  }

  int port() const { return port_; }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }

 private:
  void acceptLoop() {
    for (;;) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      std::lock_guard lock(mutex_);
      connections_.emplace_back([this, fd] {
        // A client that leaves before finishing its head gets no answer and the handler isn't
        // called.
        if (auto request = readRequest(fd)) handler_(*request, TestConnection(fd));
        ::close(fd);
      });
    }
  }

  static std::optional<TestRequest> readRequest(int fd) {
    std::string data;
    char buffer[4096];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      data.append(buffer, static_cast<size_t>(n));
    }
    TestRequest request;
    size_t lineEnd = data.find("\r\n");
    const std::string first = data.substr(0, lineEnd);
    request.method = first.substr(0, first.find(' '));
    // Takes what lies between the first and last space: in "GET /a?b=1 HTTP/1.1" these are at 3
    // and 10, which leaves six characters, /a?b=1.
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    // The last header's line end is headEnd itself, so the next start lies beyond it and the loop
    // stops.
    for (size_t at = lineEnd + 2; at < headEnd; at = lineEnd + 2) {
      lineEnd = data.find("\r\n", at);
      const std::string line = data.substr(at, lineEnd - at);
      std::string name = line.substr(0, line.find(':'));
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Expects one space after the colon. A repeated header keeps its last value.
      request.headers[name] = line.substr(line.find(':') + 2);
    }
    // The reads above may already have fetched part of the body, so just the remainder is awaited.
    request.body = data.substr(headEnd + 4);
    const size_t length =
        request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    while (request.body.size() < length) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    return request;
  }

  Handler handler_;
  int listener_;
  int port_;
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> connections_;
};

}  // namespace tavik::services
