/*
 * Connects the page to the app through a content manager. Scripts are injected into the top frame
 * at the start of an app document, and the page's messages arrive in onMessage(), which passes
 * them on with a function that sends the answer back. Both installers have to run before the page
 * loads, or its document starts without the scripts.
 */
#include "platform/linux/script_bridge.hpp"

#include <utility>

#include "platform/linux/webkit_ptr.hpp"

namespace tavik::platform {
namespace {

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto& setup = *static_cast<const ScriptBridgeSetup*>(data);
  // Anything but a string becomes an empty message, which is still passed on and so can still be
  // answered.
  GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  std::string message = text ? text.get() : "";
  // The reply and the context its value is made in are WebKit's: both are used, and let go, on the
  // main thread only.
  auto returnValue = [reply = sharedReply(reply),
                      context = sharedGObject(jsc_value_get_context(value))](const std::string& answer) {
    GObjectPtr<JSCValue> result(jsc_value_new_string(context.get(), answer.c_str()));
    webkit_script_message_reply_return_value(reply.get(), result.get());
  };
  // The page check is made now, on arrival, as the answer may come after the page has changed.
  setup.onMessage(std::move(message), setup.showsAppPage(), returnValue);
  // TRUE tells WebKit the reply is taken care of, even if it comes later.
  return TRUE;
}

}  // namespace

void installScriptBridge(WebKitUserContentManager* content, ScriptBridgeSetup setup) {
  const std::string appPages = setup.origin + "/*";
  const char* allowList[] = {appPages.c_str(), nullptr};
  UserScriptPtr bootstrap(webkit_user_script_new(setup.bootstrapScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr));
  webkit_user_content_manager_add_script(content, bootstrap.get());
  webkit_user_content_manager_register_script_message_handler_with_reply(content, setup.messageHandler.c_str(),
                                                                         nullptr);
  // Built before setup is moved from below; the closure then owns the moved setup and frees it
  // with the connection.
  const std::string signal = "script-message-with-reply-received::" + setup.messageHandler;
  g_signal_connect_data(
      content, signal.c_str(), G_CALLBACK(&onMessage), new ScriptBridgeSetup{std::move(setup)},
      [](gpointer data, GClosure*) { delete static_cast<ScriptBridgeSetup*>(data); }, GConnectFlags(0));
}

void announceRendering(WebKitUserContentManager* content, const std::string& origin, WebViewRendering rendering) {
  const std::string appPages = origin + "/*";
  const char* allowList[] = {appPages.c_str(), nullptr};
  // Defined with a value alone, the property cannot be reassigned or deleted by the page.
  const std::string source =
      std::string("Object.defineProperty(window, '__TAVIK_RENDERING__', {value: '") + renderingName(rendering) + "'});";
  UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace tavik::platform
