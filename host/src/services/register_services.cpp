/*
 * Builds the objects the services share, registers every service with the dispatcher and keeps one
 * closure that ends what needs ending. registerServices has to run first; stopServices then runs
 * the closure it left.
 */
#include "lib/app_config.hpp"
#include "services/permissions.hpp"
#include "services/service_modules.hpp"

namespace tavik {
namespace {

// What stopServices() ends: the services registered for this run of the program.
std::function<void()>& stopRegistered() {
  static std::function<void()> stop;
  return stop;
}

}  // namespace

void registerServices(Dispatcher& dispatcher, HostContext& host) {
  using namespace services;
  const AppFolders folders = resolveAppFolders(config::kIdentifier, config::kWebViewFolder);
  auto openRule = std::make_shared<OpenRule>();
  // Takes the choosers out of the host. The dialogs and the shell service hold the same open rule,
  // so a folder remembered through one is seen by the other.
  auto dialogs = std::make_shared<DialogCommands>(std::move(host.fileDialogs), openRule);

  registerShellService(dispatcher, openRule, openWithDesktop);
  auto scope = std::make_shared<const PathScope>(PathScope::forApp(folders.scope));
  registerFileSystemService(dispatcher, scope);
  registerDialogService(dispatcher, dialogs);
  auto stopHttp = registerHttpService(dispatcher);
  registerDataFolderLock(dispatcher, scope, host);
  registerPathService(dispatcher, folders);
  registerAppService(dispatcher);
  registerWindowService(dispatcher, host);
  registerEventService(dispatcher, host.events);
  registerOwnCommands(dispatcher, dialogs, std::make_shared<SecretServiceKeyStore>(),
                      [] { return readPortalAccent(); });
  registerFolderImport(dispatcher, std::make_shared<FolderImport>(dialogs));
  grantPermissions(dispatcher);
  // The captured copies keep the dialogs and the HTTP stop alive after this function returns.
  stopRegistered() = [dialogs, stopHttp] {
    dialogs->stop();
    stopHttp();
  };
}

void stopServices() {
  // Before registration the function is empty, and calling an empty std::function would throw.
  if (stopRegistered()) stopRegistered()();
}

}  // namespace tavik
