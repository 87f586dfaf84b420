#pragma once
// Each service registers its operations with the dispatcher; registerServices (host_context.hpp)
// calls them in the start-up order: shell open, file system, dialogs, HTTP, then the rest and the
// program's own commands.
#include <functional>
#include <memory>
#include <optional>

#include "lib/dispatcher.hpp"
#include "lib/host_context.hpp"
#include "services/accent.hpp"
#include "services/app_folders.hpp"
#include "services/dialog_commands.hpp"
#include "services/folder_import.hpp"
#include "services/key_store.hpp"
#include "services/open_rule.hpp"
#include "services/path_scope.hpp"

namespace tavik::services {

// Hands an admitted target to the desktop's default handler.
using Launcher = std::function<void(const OpenTarget& target)>;
// The desktop's handler, through GIO: no shell, the link or folder is one argument.
void openWithDesktop(const OpenTarget& target);

void registerShellService(Dispatcher& dispatcher, const std::shared_ptr<const OpenRule>& rule,
                          const Launcher& launcher);
void registerFileSystemService(Dispatcher& dispatcher, std::shared_ptr<const PathScope> scope);
void registerDialogService(Dispatcher& dispatcher, const std::shared_ptr<DialogCommands>& dialogs);
// Answers the stop: it cancels every open request, so that no worker waits on one any more.
std::function<void()> registerHttpService(Dispatcher& dispatcher);
void registerPathService(Dispatcher& dispatcher, const AppFolders& folders);
void registerAppService(Dispatcher& dispatcher);
void registerWindowService(Dispatcher& dispatcher, HostContext& host);
void registerEventService(Dispatcher& dispatcher, EventHub& events);

using AccentSource = std::function<std::optional<Rgb>()>;
// lock_data_folder: one program per data folder. A second program that brought the holder forward ends.
void registerDataFolderLock(Dispatcher& dispatcher, const std::shared_ptr<const PathScope>& scope, HostContext& host);
// system_accent, the three dialog commands and the three endpoint-key commands.
void registerOwnCommands(Dispatcher& dispatcher, const std::shared_ptr<DialogCommands>& dialogs,
                         const std::shared_ptr<KeyStore>& keyStore, const AccentSource& accent);
// pick_import_folder, read_import_files and release_import_folder.
void registerFolderImport(Dispatcher& dispatcher, const std::shared_ptr<FolderImport>& folderImport);

}  // namespace tavik::services
