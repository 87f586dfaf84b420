/*
 * Runs one HTTP request on a thread of its own and hands the answer to readers in other threads.
 * The constructor checks the request and starts the thread, which performs one curl transfer per
 * hop and follows redirects itself, so that each new address passes admitUrl first. Curl's
 * callbacks collect a hop's head and body; only the final hop's reach head_ and body_, which
 * readers wait for on changed_ under mutex_. The hop fields belong to the transfer thread alone
 * and need no lock. Cancelling wakes both sides, and the destructor cancels before it joins.
 */
#include "services/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "lib/command.hpp"
#include "services/url_scope.hpp"

namespace tavik::services {
namespace {

// Counts redirects followed, not requests: with 20, a transfer makes at most 21 requests, and a
// redirect in answer to the 21st is an error.
constexpr int kMaxRedirects = 20;
// How far the body may run ahead of the page's reads before the transfer waits.
constexpr size_t kBufferLimit = size_t{8} * 1024 * 1024;

const std::string kCancelled = "request cancelled";

// The cast to unsigned char matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The characters HTTP allows in a method or header name. Blanks, colons and line breaks are
// refused, since they would change how the request's lines are split.
bool isToken(std::string_view text) {
  static constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return std::isalnum(c) || kSymbols.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

// The explicit length 3 keeps the NUL in the search set. A line break would start another header,
// and a NUL would cut the value short where headerList passes it on as a C string.
bool isHeaderValue(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

// CONNECT, TRACE and TRACK are refused in any letter case, as browsers' fetch does.
void validate(const HttpRequest& request) {
  const std::string method = lower(request.method);
  if (!isToken(request.method) || method == "connect" || method == "trace" || method == "track") {
    throw CommandError("不支援的 HTTP 方法: " + request.method);
  }
  for (const auto& [name, value] : request.headers) {
    if (!isToken(name) || !isHeaderValue(value)) throw CommandError("不合法的 HTTP 標頭: " + name);
  }
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string origin(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return url;
  std::string result;
  for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    char* value = nullptr;
    if (curl_url_get(parsed.get(), part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK) {
      result += lower(value);
      curl_free(value);
    }
    result += '|';
  }
  return result;
}

// The name must be given in lower case, as only the header's side is lowered. Repeated headers of
// that name go together.
void dropHeader(HeaderList& headers, std::string_view name) {
  std::erase_if(headers, [&](const auto& header) { return lower(header.first) == name; });
}

// A redirect changes the request as browsers do: 303 (and 301/302 after a POST) continues with a
// body-less GET; credentials never follow to another origin.
void followRedirect(HttpRequest& request, long status, const std::string& next) {
  // A 302 after a POST becomes a GET without body, while a 302 after a PUT, or a 307 or 308 after
  // a POST, repeats the method and body. A HEAD stays a HEAD even on 303.
  const std::string method = lower(request.method);
  if ((status == 303 && method != "head") || ((status == 301 || status == 302) && method == "post")) {
    request.method = "GET";
    request.body.clear();
    dropHeader(request.headers, "content-type");
    dropHeader(request.headers, "content-length");
  }
  // Must come before request.url is replaced, as the old address is needed for the comparison.
  if (origin(next) != origin(request.url)) {
    dropHeader(request.headers, "authorization");
    dropHeader(request.headers, "cookie");
  }
  request.url = next;
}

// The handle is reused across hops and keeps its options, so the method settings are first put
// back to a plain GET. Otherwise a POST turned into a GET by a redirect would still go out as a
// POST.
void configureHop(CURL* curl, const HttpRequest& request) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  const std::string method = lower(request.method);
  if (method == "head") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (!request.body.empty() || method == "post" || method == "put" || method == "patch") {
    // The explicit size lets a body contain NUL bytes. Curl does not copy what POSTFIELDS points
    // to, so the request must stay alive and unchanged until the transfer is over.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    // POSTFIELDS alone makes the request a POST; another method, such as PUT or a DELETE with a
    // body, has to be named over it.
    if (method != "post") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (method != "get") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

// Curl keeps only a pointer to the list, so the caller must hold the result until
// curl_easy_perform has returned.
std::unique_ptr<curl_slist, ListDeleter> headerList(const HeaderList& headers) {
  curl_slist* list = curl_slist_append(nullptr, "Expect:");  // send bodies at once, no 100-continue round
  for (const auto& [name, value] : headers) {
    // "Name;" is curl's way of sending a header with an empty value.
    list = curl_slist_append(list, (value.empty() ? name + ";" : std::string(name).append(": ").append(value)).c_str());
  }
  return std::unique_ptr<curl_slist, ListDeleter>(list);
}

}  // namespace

void initHttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The thread starts last, once the request is admitted and the fields it uses are set. When a
// check throws, there is no thread to join.
HttpTransfer::HttpTransfer(HttpRequest request) : request_(std::move(request)) {
  validate(request_);
  request_.url = admitUrl(request_.url);
  thread_ = std::thread([this] { run(); });
}

HttpTransfer::~HttpTransfer() {
  cancel();
  thread_.join();
}

// The flag is set under the mutex so that a waiter between testing its condition and falling
// asleep cannot miss the wake-up. It is atomic as well because curl's progress callback reads it
// without the lock.
void HttpTransfer::cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

// A head that has arrived wins over a later error, which readBody then reports. Cancelling wins
// over both.
HttpResponseHead HttpTransfer::waitForHead() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return cancelled_ || head_ || error_ || ended_; });
  if (cancelled_) throw CommandError(kCancelled);
  if (head_) return *head_;
  throw CommandError(error_.value_or("no response from " + request_.url));
}

std::optional<std::string> HttpTransfer::readBody(size_t maxBytes) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return cancelled_ || !body_.empty() || error_ || ended_; });
  if (cancelled_) throw CommandError(kCancelled);
  // Buffered bytes go out before an error or the end is reported, so what arrived before a broken
  // connection still reaches the reader. With 10 bytes buffered and maxBytes 4, successive calls
  // give 4, 4 and 2.
  if (!body_.empty()) {
    const size_t n = std::min(maxBytes, body_.size());
    std::string piece = body_.substr(0, n);
    body_.erase(0, n);
    lock.unlock();
    changed_.notify_all();  // room for the transfer to go on
    return piece;
  }
  if (error_) throw CommandError(*error_);
  return std::nullopt;
}

void HttpTransfer::fail(std::string message) {
  {
    std::lock_guard lock(mutex_);
    error_ = std::move(message);
  }
  changed_.notify_all();
}

// An exception leaving the thread would end the process, so failures are stored for the waiting
// readers instead. A run ends with either error_ or ended_ set, and both wake them.
void HttpTransfer::run() {
  try {
    performHops();
  } catch (const std::exception& error) {
    fail(error.what());
    return;
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void HttpTransfer::performHops() {
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw CommandError("request to " + request_.url + " failed: cannot start the HTTP client");
  char errorText[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Curl must not follow redirects by itself, or the next address would be fetched without passing
  // admitUrl.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");  // any encoding curl can decode
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");       // cookies kept across the hops of this request
  // A proxy's answer to CONNECT would otherwise reach onHeader and be taken for the head of the
  // hop.
  curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(
      c, CURLOPT_HEADERFUNCTION,
      +[](char* data, size_t, size_t n, void* self) { return static_cast<HttpTransfer*>(self)->onHeader(data, n); });
  curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(
      c, CURLOPT_WRITEFUNCTION,
      +[](char* data, size_t, size_t n, void* self) { return static_cast<HttpTransfer*>(self)->onBody(data, n); });
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  // Curl calls the progress function only with this off. A non-zero answer from it aborts the
  // transfer, which is how a cancel gets through while no data arrives.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(
      c, CURLOPT_XFERINFOFUNCTION, +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<HttpTransfer*>(self)->cancelled_.load() ? 1 : 0;
      });
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);

  // A copy, since redirects rewrite it while waitForHead may read request_ from another thread.
  HttpRequest request = request_;
  for (int hop = 0;; ++hop) {
    configureHop(c, request);
    const auto headers = headerList(request.headers);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    hopUrl_ = request.url;
    hopRedirects_ = false;
    hopHeadDone_ = false;
    errorText[0] = '\0';

    const CURLcode code = curl_easy_perform(c);
    // Checked before the curl code, because a cancel makes curl report an aborted transfer, which
    // would read like a network failure.
    if (cancelled_) throw CommandError(kCancelled);
    if (code != CURLE_OK) {
      throw CommandError("request to " + request.url +
                         " failed: " + (errorText[0] != '\0' ? errorText : curl_easy_strerror(code)));
    }
    if (!hopRedirects_) return;

    // The address belongs to the curl handle and is not freed here. Curl has already resolved a
    // relative Location against the current address.
    char* next = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next);
    if (next == nullptr) throw CommandError("request to " + request.url + " failed: redirect without a target");
    if (hop + 1 > kMaxRedirects) throw CommandError("request to " + request.url + " failed: too many redirects");
    followRedirect(request, hopStatus_, admitUrl(next));
  }
}

// Called by curl once per header line. Returning anything but size would abort the transfer.
size_t HttpTransfer::onHeader(const char* data, size_t size) {
  std::string_view line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (hopHeadDone_) return size;  // trailers

  if (line.starts_with("HTTP/")) {  // a new status line: informational answers start over
    hopHeaders_.clear();
    hopStatusText_.clear();
    hopStatus_ = 0;
    const size_t space = line.find(' ');
    if (space != line.npos) {
      std::string_view rest = line.substr(space + 1);
      // For "HTTP/1.1 404 Not Found" the rest is "404 Not Found", which gives 404 and "Not Found".
      // Without a reason phrase the text stays empty.
      hopStatus_ = std::atol(std::string(rest.substr(0, 3)).c_str());
      if (rest.size() > 4) hopStatusText_ = rest.substr(4);
    }
  } else if (line.empty()) {
    // The blank line after an informational answer such as 103 does not end the head; the final
    // status line follows and clears what was collected.
    if (hopStatus_ >= 100 && hopStatus_ < 200) return size;
    const bool redirectStatus =
        hopStatus_ == 301 || hopStatus_ == 302 || hopStatus_ == 303 || hopStatus_ == 307 || hopStatus_ == 308;
    const bool hasLocation = std::any_of(hopHeaders_.begin(), hopHeaders_.end(),
                                         [](const auto& header) { return lower(header.first) == "location"; });
    hopHeadDone_ = true;
    // A redirect status without a Location header is handed to the reader as an ordinary final
    // answer.
    if (redirectStatus && hasLocation) {
      hopRedirects_ = true;
      return size;
    }
    {
      std::lock_guard lock(mutex_);
      head_ = HttpResponseHead{hopStatus_, hopStatusText_, hopUrl_, hopHeaders_};
    }
    changed_.notify_all();
  } else if ((line.front() == ' ' || line.front() == '\t') && !hopHeaders_.empty()) {
    // A line that begins with a blank continues the previous header's value, joined to it by one
    // space.
    std::string& value = hopHeaders_.back().second;
    value += ' ';
    value.append(line.substr(line.find_first_not_of(" \t")));
  } else if (const size_t colon = line.find(':'); colon != line.npos) {
    std::string_view value = line.substr(colon + 1);
    // For a value of blanks only the search gives npos, and the minimum turns that into removing
    // the whole value.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    hopHeaders_.emplace_back(line.substr(0, colon), value);
  }
  return size;
}

size_t HttpTransfer::onBody(const char* data, size_t size) {
  if (hopRedirects_) return size;  // the body of a redirect is not the page's
  std::unique_lock lock(mutex_);
  // Blocking here stops curl from reading on, which slows the server down to the reader's pace.
  // The size is tested before appending, so the buffer can pass the limit by one chunk. The
  // progress callback does not run meanwhile, so a cancel has to wake this wait through changed_.
  changed_.wait(lock, [&] { return cancelled_ || body_.size() < kBufferLimit; });
  if (cancelled_) return 0;  // anything but size aborts the transfer
  body_.append(data, size);
  lock.unlock();
  changed_.notify_all();
  return size;
}

}  // namespace tavik::services
