// Development builds only (TAVIK_DEV_SERVER): the app's scheme answers from the Vite dev server, so
// the page keeps its origin, its bridge and a policy sent by the host.
#include <libsoup/soup.h>

#include <memory>

#include "platform/host_platform.hpp"
#include "platform/linux/glib_ptr.hpp"

namespace tavik::platform {
namespace {

// What must outlive the asynchronous call: status and headers are read from the message only once
// the body has arrived.
struct PendingFetch {
  GObjectPtr<SoupMessage> message;
  Respond respond;
};

void onFetched(GObject* session, GAsyncResult* result, gpointer data) {
  // Takes back the object allocated in fetchFromDevServer, so it is freed on either return.
  const std::unique_ptr<PendingFetch> pending(static_cast<PendingFetch*>(data));
  GError* raw = nullptr;
  const GBytesPtr body(soup_session_send_and_read_finish(SOUP_SESSION(session), result, &raw));
  const GErrorPtr error(raw);
  // No body means the transfer itself failed. An HTTP error such as 404 still has a body and is
  // passed on below with its own status.
  if (!body) {
    pending->respond({.status = 502,
                      .contentType = "text/plain",
                      .body = std::string("development server not reachable: ") + (error ? error->message : ""),
                      .headers = {}});
    return;
  }
  const char* type =
      soup_message_headers_get_content_type(soup_message_get_response_headers(pending->message.get()), nullptr);
  gsize size = 0;
  // The data pointer may be null for an empty body, hence the fallback to "" below.
  const char* bytes = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
  pending->respond({.status = int(soup_message_get_status(pending->message.get())),
                    .contentType = type ? type : "application/octet-stream",
                    .body = std::string(bytes ? bytes : "", size),
                    .headers = {}});
}

}  // namespace

void fetchFromDevServer(const std::string& url, Respond respond) {
  // One session serves all fetches and is kept for the life of the process, so connections can be
  // reused.
  static SoupSession* session = soup_session_new();
  GObjectPtr<SoupMessage> message(soup_message_new("GET", url.c_str()));
  // soup_message_new returns null for an address it cannot parse.
  if (!message) {
    respond({.status = 400, .contentType = "text/plain", .body = "bad address " + url, .headers = {}});
    return;
  }
  // Fetched beforehand because the order in which arguments are evaluated is unspecified: the move
  // into PendingFetch could empty `message` first.
  SoupMessage* sent = message.get();
  soup_session_send_and_read_async(session, sent, G_PRIORITY_DEFAULT, nullptr, onFetched,
                                   new PendingFetch{std::move(message), std::move(respond)});
}

}  // namespace tavik::platform
