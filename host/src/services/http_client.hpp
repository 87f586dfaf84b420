#pragma once
// The HTTP client behind the page's requests to AI endpoints: libcurl, one thread per request,
// redirects followed here so that every hop is checked against the URL scope, the body handed out
// piece by piece as it arrives.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavik::services {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::string body;
};

struct HttpResponseHead {
  long status = 0;
  std::string statusText;
  std::string url;  // after redirects
  HeaderList headers;
};

// Call once before the first request, while only one thread runs.
void initHttpClient();

class HttpTransfer {
 public:
  // Checks the method, the headers and the address, then starts the request on its own thread.
  // Throws CommandError before anything is sent.
  explicit HttpTransfer(HttpRequest request);
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;
  ~HttpTransfer();

  // Blocks until the final response's head is in; throws CommandError on failure or cancel.
  HttpResponseHead waitForHead();
  // Blocks until some body bytes are there and answers at most maxBytes of them; nothing once the
  // body has ended. Throws CommandError on failure or cancel.
  std::optional<std::string> readBody(size_t maxBytes);
  // Stops the request or the reading of its body; pending and later waits fail.
  void cancel();

 private:
  void run();
  void performHops();
  size_t onHeader(const char* data, size_t size);
  size_t onBody(const char* data, size_t size);
  void fail(std::string message);

  HttpRequest request_;
  std::atomic<bool> cancelled_{false};

  std::mutex mutex_;
  std::condition_variable changed_;
  // Per hop, touched only by the transfer thread.
  long hopStatus_ = 0;
  std::string hopStatusText_;
  HeaderList hopHeaders_;
  bool hopRedirects_ = false;
  bool hopHeadDone_ = false;
  std::string hopUrl_;
  // Shared with readers, under mutex_.
  std::optional<HttpResponseHead> head_;
  std::string body_;
  bool ended_ = false;
  std::optional<std::string> error_;

  std::thread thread_;
};

}  // namespace tavik::services
