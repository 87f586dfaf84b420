// The smaller services: shell open, the page's folder chooser, paths, application information,
// window and events.
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "lib/app_config.hpp"
#include "lib/args.hpp"
#include "platform/linux/glib_ptr.hpp"
#include "services/service_modules.hpp"

namespace tavik::services {
namespace {

// Looks the window up again on every call, so no handler keeps a reference to a window that has
// since gone. A host without an application and an application without this window give the same
// error.
platform::Window& mainWindow(HostContext& host) {
  platform::Window* window = host.app != nullptr ? host.app->window(config::kMainWindow) : nullptr;
  if (window == nullptr) throw CommandError(std::string("window ") + config::kMainWindow + " not found");
  return *window;
}

// Event names stay plain so that a listener's name cannot be mistaken for anything else.
std::string eventName(const Args& args) {
  std::string name = args.text("event");
  // An empty name is refused separately, since all_of alone would accept it. Taking each character
  // as unsigned char keeps isalnum defined for bytes above 127. For example "sync:done/1" passes,
  // while "a.b" and "a b" are refused for the dot and the space.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
  });
  if (!plain) throw CommandError("invalid event name: " + name);
  return name;
}

Json optionalPayload(const Args& args) { return args.has("payload") ? args.value("payload") : Json(); }

}  // namespace

void openWithDesktop(const OpenTarget& target) {
  std::string uri = target.value;
  if (target.kind == OpenTarget::Kind::Folder) {
    const platform::GCharPtr fileUri(g_filename_to_uri(target.value.c_str(), nullptr, nullptr));
    if (!fileUri) throw CommandError("open " + target.value + " failed: not a local path");
    uri = fileUri.get();
  }
  // GLib wants this pointer null on entry and allocates the error on failure; GErrorPtr then owns
  // it and frees it once the message has been copied into the exception.
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
    const platform::GErrorPtr error(raw);
    throw CommandError("open " + target.value + " failed: " + (error ? error->message : "unknown error"));
  }
}

// The launcher gets what the rule's admit returns, not the page's text directly. Both are copied
// into the handler, so the caller's own variables may go out of scope after registration.
void registerShellService(Dispatcher& dispatcher, const std::shared_ptr<const OpenRule>& rule,
                          const Launcher& launcher) {
  dispatcher.addService("shell.open", RunsOn::MainThread,
                        [rule, launcher](const Json& json, const CallContext& context) {
                          launcher(rule->admit(Args("shell.open", json, context).text("path")));
                          return Json();
                        });
}

// Runs on the task pool because pickFolder blocks until the user answers, and before that until an
// earlier chooser is closed; on the main thread that wait would hold up the other services there.
void registerDialogService(Dispatcher& dispatcher, const std::shared_ptr<DialogCommands>& dialogs) {
  // The page asks only for one folder; files, several choices and the other choosers are not offered.
  dispatcher.addService("dialog.open", RunsOn::TaskPool, [dialogs](const Json& json, const CallContext& context) {
    const Args args("dialog.open", json, context);
    const std::string title = args.optionalText("title").value_or("");
    if (!args.has("directory") || !args.boolean("directory") || (args.has("multiple") && args.boolean("multiple"))) {
      throw CommandError("dialog.open offers one folder only");
    }
    const auto folder = dialogs->pickFolder(title);
    return folder ? Json(*folder) : Json();
  });
}

void registerPathService(Dispatcher& dispatcher, const AppFolders& folders) {
  // The paths are copied at registration, so a later change to `folders` is not seen by the
  // handler.
  const std::map<std::string, std::string> named = {
      {"home", folders.home},
      {"appConfig", folders.scope.config},
      {"appData", folders.scope.data},
      {"appLocalData", folders.scope.localData},
      {"appCache", folders.scope.cache},
      {"appLog", folders.scope.log},
  };
  dispatcher.addService("path.resolve_directory", RunsOn::MainThread,
                        [named](const Json& json, const CallContext& context) {
                          const std::string directory = Args("path.resolve_directory", json, context).text("directory");
                          const auto found = named.find(directory);
                          if (found == named.end()) throw CommandError("unknown directory: " + directory);
                          if (found->second.empty()) throw CommandError("the " + directory + " folder cannot be found");
                          return Json(found->second);
                        });
}

void registerAppService(Dispatcher& dispatcher) {
  dispatcher.addService("app.version", RunsOn::MainThread,
                        [](const Json&, const CallContext&) { return Json(config::kVersion); });
}

void registerWindowService(Dispatcher& dispatcher, HostContext& host) {
  // The handlers keep a bare pointer, so the HostContext has to outlive them. Its `app` is read at
  // call time and may therefore be filled in after registration.
  HostContext* context = &host;
  dispatcher.addService("window.destroy", RunsOn::MainThread, [context](const Json&, const CallContext&) {
    mainWindow(*context).destroy();
    return Json();
  });
  dispatcher.addService("window.set_theme", RunsOn::MainThread, [context](const Json& json, const CallContext& call) {
    const auto theme = Args("window.set_theme", json, call).optionalText("theme");
    if (!theme) {
      context->app->setWindowTheme(platform::Theme::FollowSystem);
    } else if (*theme == "light" || *theme == "dark") {
      context->app->setWindowTheme(*theme == "dark" ? platform::Theme::Dark : platform::Theme::Light);
    } else {
      throw CommandError("unknown theme: " + *theme);
    }
    return Json();
  });
}

void registerEventService(Dispatcher& dispatcher, EventHub& events) {
  // These handlers also hold a bare pointer, so the hub must outlive them.
  EventHub* hub = &events;
  dispatcher.addService("event.listen", RunsOn::MainThread, [hub](const Json& json, const CallContext& context) {
    const Args args("event.listen", json, context);
    std::string event = eventName(args);
    return Json(hub->listen(std::move(event), args.channel("handler")));
  });
  dispatcher.addService("event.unlisten", RunsOn::MainThread, [hub](const Json& json, const CallContext& context) {
    hub->unlisten(Args("event.unlisten", json, context).unsignedInteger("eventId"));
    return Json();
  });
  dispatcher.addService("event.emit", RunsOn::MainThread, [hub](const Json& json, const CallContext& context) {
    const Args args("event.emit", json, context);
    hub->emit(eventName(args), optionalPayload(args));
    return Json();
  });
  // Window `main` is the only target there is.
  dispatcher.addService("event.emit_to", RunsOn::MainThread, [hub](const Json& json, const CallContext& context) {
    const Args args("event.emit_to", json, context);
    const std::string target = args.text("target");
    const std::string event = eventName(args);
    // The event name is checked whatever the target, so a malformed name throws, while a
    // well-formed event for another target is dropped and answered like a delivered one.
    if (target == config::kMainWindow) hub->emit(event, optionalPayload(args));
    return Json();
  });
}

}  // namespace tavik::services
