/* The yardstick for the host: one GTK window, one WebKitGTK web view, a one-line page from a custom
 * scheme, a bare script message handler with reply, nothing else. It reports its first paint like
 * tavik-test does, and with SHELL_ROUNDTRIPS=n it then times n sequential calls of its handler.
 * Build: cc -O2 minimal_shell.c $(pkg-config --cflags --libs webkit2gtk-4.1) -o minimal_shell */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char *PAGE = "<!doctype html><title>shell</title><p>shell</p>";

/* The listener goes in at document start, before DOMContentLoaded can fire. The second nested
   animation frame runs only after the first frame has had its turn to be drawn, so the message
   marks a paint rather than a finished parse. */
static const char *FIRST_PAINT =
    "addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.tavikTestHook.postMessage('first-paint'))), { once: true });";

/* The page's clock is coarse, so calls are timed in batches of 100: the median batch mean. */
static const char *ROUND_TRIPS =
    "const means = [];"
    "for (let batch = 0; batch < count / 100; batch++) {"
    "  const start = performance.now();"
    "  for (let i = 0; i < 100; i++) await window.webkit.messageHandlers.echo.postMessage('{}');"
    "  means.push((performance.now() - start) / 100);"
    "}"
    "means.sort((a, b) => a - b);"
    "return means[means.length >> 1];";

/* Answers any path with the same page. The stream borrows PAGE without a free function, which
   works because the string is static; the request holds its own reference, so ours is dropped
   here. */
static void serve(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  GInputStream *stream = g_memory_input_stream_new_from_data(PAGE, (gssize)strlen(PAGE), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(PAGE), "text/html");
  g_object_unref(stream);
}

static gboolean echo(WebKitUserContentManager *manager, JSCValue *value, WebKitScriptMessageReply *reply,
                     gpointer data) {
  (void)manager;
  (void)data;
  /* Sends the argument straight back, which settles the promise the script awaits, so a timed call
     covers both directions. */
  webkit_script_message_reply_return_value(reply, value);
  /* TRUE tells WebKit that the reply is taken care of. */
  return TRUE;
}

static void timed(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  JSCValue *median = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  /* A script that failed gives no value and is printed as -1, which no real timing can be. */
  printf("[bench] roundtrip-median-ms %.4f\n", median ? jsc_value_to_double(median) : -1.0);
  /* Output to a pipe is buffered in full, so without the flush a reader could wait until exit. */
  fflush(stdout);
  if (median) g_object_unref(median);
}

static void painted(WebKitUserContentManager *manager, JSCValue *value, gpointer view) {
  (void)manager;
  (void)value;
  printf("[test-hook] first-paint\n");
  fflush(stdout);
  const char *count = getenv("SHELL_ROUNDTRIPS");
  if (!count) return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, NULL);
  /* The key becomes the variable count in ROUND_TRIPS. With 250 the loop runs batches 0, 1 and 2,
     so 300 calls are made and means[1] is the median. */
  g_variant_dict_insert(&arguments, "count", "i", atoi(count));
  webkit_web_view_call_async_javascript_function(view, ROUND_TRIPS, -1, g_variant_dict_end(&arguments), NULL, NULL,
                                                 NULL, timed, NULL);
}

int main(int argc, char **argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "shell", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "shell");

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  WebKitUserScript *script = webkit_user_script_new(FIRST_PAINT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_content_manager_register_script_message_handler(content, "tavikTestHook");
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", NULL);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(echo), NULL);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(content);
  /* Connected once the view exists, since painted runs its script in it; nothing is missed,
     because the page loads only below. */
  g_signal_connect(content, "script-message-received::tavikTestHook", G_CALLBACK(painted), view);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "shell://localhost/");
  gtk_main();
  return 0;
}
