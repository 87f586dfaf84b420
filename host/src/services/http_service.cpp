/*
 * Offers HTTP requests to the page as commands, each request known by a number. http.fetch starts
 * a transfer and answers its number at once, http.fetch_send waits for the head, and
 * http.fetch_read_body is then called until it answers null. The handlers share one table of
 * transfers; an entry leaves it when the body ends, a wait fails or the page cancels. Blocking
 * calls run on the task pool, outside the table's lock, so one slow request does not hold up the
 * others.
 */
#include <map>
#include <mutex>

#include "lib/args.hpp"
#include "services/base64.hpp"
#include "services/http_client.hpp"
#include "services/latin1.hpp"
#include "services/service_modules.hpp"

namespace tavik::services {
namespace {

// A page that never finishes its requests must not pile up threads without end.
constexpr size_t kMaxOpenRequests = 64;
// The most body bytes one read answers.
constexpr size_t kMaxPiece = size_t{4} * 1024 * 1024;

// Transfers are shared so that one removed from the table stays alive while another call still
// waits on it. The lock covers only the table, not the waiting or the joining of threads.
class OpenRequests {
 public:
  // The request starts only when there is room for it.
  std::uint64_t start(HttpRequest request) {
    std::lock_guard lock(mutex_);
    // A finished transfer counts too until it is closed, so a page that leaves bodies unread uses
    // up its room.
    if (transfers_.size() >= kMaxOpenRequests) throw CommandError("同時進行的 HTTP 請求太多");
    // A refused request throws here, before a number is used or an entry made.
    auto transfer = std::make_shared<HttpTransfer>(std::move(request));
    const std::uint64_t rid = nextRid_++;
    transfers_.emplace(rid, std::move(transfer));
    return rid;
  }
  std::shared_ptr<HttpTransfer> find(std::uint64_t rid) {
    std::lock_guard lock(mutex_);
    const auto found = transfers_.find(rid);
    if (found == transfers_.end()) throw CommandError("unknown HTTP request " + std::to_string(rid));
    return found->second;
  }
  void closeAll() {
    std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> all;
    {
      std::lock_guard lock(mutex_);
      all.swap(transfers_);
    }
    // Cancels them all before the map's destruction joins the threads, so they wind down side by
    // side instead of one after the other.
    for (auto& [rid, transfer] : all) transfer->cancel();
  }
  // Cancels the request; its thread ends once the last user lets go of it.
  void close(std::uint64_t rid) {
    // Declared outside the locked block so that, if this is the last reference, the destructor's
    // join happens after the mutex is free.
    std::shared_ptr<HttpTransfer> transfer;
    {
      std::lock_guard lock(mutex_);
      const auto found = transfers_.find(rid);
      // An unknown number is ignored, so closing twice, or cancelling after the body has ended,
      // does no harm.
      if (found == transfers_.end()) return;
      transfer = std::move(found->second);
      transfers_.erase(found);
    }
    transfer->cancel();
  }

 private:
  std::mutex mutex_;
  std::map<std::uint64_t, std::shared_ptr<HttpTransfer>> transfers_;
  std::uint64_t nextRid_ = 1;
};

// Takes pairs rather than an object, which keeps the order and allows repeated names. Null means
// no headers. Names and values are checked further when the transfer is constructed.
HeaderList readHeaders(const Json& value) {
  HeaderList headers;
  if (value.is_null()) return headers;
  if (!value.is_array())
    throw CommandError("invalid args `headers` for command `http.fetch`: expected [name, value] pairs");
  for (const Json& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      throw CommandError("invalid args `headers` for command `http.fetch`: expected [name, value] pairs");
    }
    auto value = utf8ToLatin1(pair[1].get<std::string>());
    if (!value) throw CommandError("不合法的 HTTP 標頭: " + pair[0].get<std::string>());
    headers.emplace_back(pair[0].get<std::string>(), std::move(*value));
  }
  return headers;
}

Json headJson(const HttpResponseHead& head) {
  Json headers = Json::array();
  for (const auto& [name, value] : head.headers) headers.push_back({latin1ToUtf8(name), latin1ToUtf8(value)});
  return {{"status", head.status},
          {"statusText", latin1ToUtf8(head.statusText)},
          {"url", latin1ToUtf8(head.url)},
          {"headers", headers}};
}

}  // namespace

// The returned function cancels the transfers still open. It and the handlers each hold the table,
// which therefore lives as long as the last of them.
std::function<void()> registerHttpService(Dispatcher& dispatcher) {
  initHttpClient();
  auto requests = std::make_shared<OpenRequests>();

  // Does not wait for the network, only for the checks and the start of the thread, so it can run
  // on the main thread.
  dispatcher.addService("http.fetch", RunsOn::MainThread, [requests](const Json& json, const CallContext& context) {
    const Args args("http.fetch", json, context);
    HttpRequest request;
    request.method = args.text("method");
    request.url = args.text("url");
    request.headers = readHeaders(args.has("headers") ? args.value("headers") : Json());
    if (const auto body = args.optionalText("body")) {
      try {
        request.body = decodeBase64(*body);
      } catch (const std::invalid_argument& error) {
        // Turned into a CommandError, the type the other argument failures here use.
        throw CommandError(std::string("base64 decode failed: ") + error.what());
      }
    }
    return Json(requests->start(std::move(request)));
  });

  dispatcher.addService("http.fetch_send", RunsOn::TaskPool, [requests](const Json& json, const CallContext& context) {
    const std::uint64_t rid = Args("http.fetch_send", json, context).unsignedInteger("rid");
    try {
      return headJson(requests->find(rid)->waitForHead());
    } catch (const CommandError&) {
      // A failed request is of no more use, so it is closed at once and frees its place. Later
      // calls with its number get the unknown-request error.
      requests->close(rid);
      throw;
    }
  });

  // A piece of the body in base64, or null once it has ended.
  dispatcher.addService("http.fetch_read_body", RunsOn::TaskPool,
                        [requests](const Json& json, const CallContext& context) {
                          // One call gives at most 4 MiB, so a 10 MiB body takes at least three
                          // reads and then a last one that answers null. That last read also
                          // closes the request, and the page need not cancel it.
                          const std::uint64_t rid = Args("http.fetch_read_body", json, context).unsignedInteger("rid");
                          try {
                            if (auto piece = requests->find(rid)->readBody(kMaxPiece))
                              return Json(encodeBase64(*piece));
                          } catch (const CommandError&) {
                            requests->close(rid);
                            throw;
                          }
                          requests->close(rid);
                          return Json();
                        });

  // On the task pool: letting go of a transfer waits for its thread, which may take a moment to
  // notice the cancel while it waits on the network.
  for (const char* name : {"http.fetch_cancel", "http.fetch_cancel_body"}) {
    // The name is captured by value because the loop variable is gone when the handler runs; the
    // literal it points to remains.
    dispatcher.addService(name, RunsOn::TaskPool, [requests, name](const Json& json, const CallContext& context) {
      requests->close(Args(name, json, context).unsignedInteger("rid"));
      return Json();
    });
  }
  return [requests] { requests->closeAll(); };
}

}  // namespace tavik::services
