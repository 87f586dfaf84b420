// Development builds only (TAVIK_DEV_SERVER): the app's scheme answers from the Vite dev server, so
// the page keeps its origin, its bridge and a policy sent by the host.
#include <libsoup/soup.h>

#include "platform/host_platform.hpp"

namespace tavik::platform {
namespace {

struct PendingFetch {
  SoupMessage* message;
  Respond respond;
};

void onFetched(GObject* session, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<PendingFetch*>(data);
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
  if (!body) {
    pending->respond({.status = 502,
                      .contentType = "text/plain",
                      .body = std::string("development server not reachable: ") + error->message,
                      .headers = {}});
    g_error_free(error);
  } else {
    const char* type =
        soup_message_headers_get_content_type(soup_message_get_response_headers(pending->message), nullptr);
    gsize size = 0;
    const char* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
    pending->respond({.status = int(soup_message_get_status(pending->message)),
                      .contentType = type ? type : "application/octet-stream",
                      .body = std::string(bytes ? bytes : "", size),
                      .headers = {}});
    g_bytes_unref(body);
  }
  g_object_unref(pending->message);
  delete pending;
}

}  // namespace

void fetchFromDevServer(const std::string& url, Respond respond) {
  static SoupSession* session = soup_session_new();
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (!message) {
    respond({.status = 400, .contentType = "text/plain", .body = "bad address " + url, .headers = {}});
    return;
  }
  soup_session_send_and_read_async(session, message, G_PRIORITY_DEFAULT, nullptr, onFetched,
                                   new PendingFetch{message, std::move(respond)});
}

}  // namespace tavik::platform
