/*
 * Connects a URI scheme of the web context to a serving callback. Each request is checked for its
 * host, reduced to path and query and passed on with a respond function, which turns the
 * PageResponse into a WebKit response. That function holds its own reference to the request, so
 * the answer may come after the scheme callback has returned.
 */
#include "platform/linux/app_scheme.hpp"

#include <utility>

#include "platform/linux/glib_ptr.hpp"

namespace tavik::platform {
namespace {

struct SchemeHandler {
  std::string host;
  Serve serve;
};

// The string moves to the heap and the GBytes frees it with its last reference, so the stream can
// read the body after this function returns, without a copy.
GInputStream* bodyStream(std::string body) {
  auto* owned = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned));
  return g_memory_input_stream_new_from_bytes(bytes.get());
}

void finish(WebKitURISchemeRequest* request, PageResponse response) {
  // Taken before the body is moved out in the next line.
  const auto size = gint64(response.body.size());
  GObjectPtr<GInputStream> stream(bodyStream(std::move(response.body)));
  GObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(answer.get(), guint(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), response.contentType.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Also as a header: fetch() callers read it there (WebAssembly streaming compilation needs it).
  soup_message_headers_append(headers, "Content-Type", response.contentType.c_str());
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
  const auto& handler = *static_cast<const SchemeHandler*>(data);
  // WebKit's pointer is only borrowed for the callback; the shared reference keeps the request
  // alive in every copy of the function.
  Respond respond = [request = sharedGObject(request)](PageResponse response) {
    finish(request.get(), std::move(response));
  };
  // The ENCODED flag leaves percent-escapes in path and query as they came, as AppSetup::serve
  // expects.
  GUriPtr uri(g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  if (!host || handler.host != host) {
    respond({.status = 404, .contentType = "text/plain", .body = "not found", .headers = {}});
    return;
  }
  std::string path = g_uri_get_path(uri.get());
  if (const char* query = g_uri_get_query(uri.get())) path += std::string("?") + query;
  handler.serve(path, std::move(respond));
}

}  // namespace

void registerAppScheme(WebKitWebContext* context, const std::string& scheme, std::string host, Serve serve) {
  auto* handler = new SchemeHandler{std::move(host), std::move(serve)};
  // The context owns the handler from here and deletes it through the last argument.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &onSchemeRequest, handler,
                                         [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure lets the page count as a secure context; CORS-enabled lets the scheme be the target of
  // cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tavik::platform
