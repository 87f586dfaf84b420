#include "lib/args.hpp"
#include "services/data_folder_lock.hpp"
#include "services/service_modules.hpp"

namespace tavik::services {

void registerDataFolderLock(Dispatcher& dispatcher, const std::shared_ptr<const PathScope>& scope, HostContext& host) {
  auto lock = std::make_shared<DataFolderLock>(host.instanceAddress, host.reachInstance);
  dispatcher.addOwn("lock_data_folder", RunsOn::TaskPool,
                    [lock, scope, &host](const Json& json, const CallContext& context) {
                      const Args args("lock_data_folder", json, context);
                      const auto outcome = lock->acquire(scope->admit(args.text("path")));
                      // The program in front now shows the folder; this one ends before it writes anything.
                      if (outcome.reached && host.app) host.app->post([app = host.app] { app->quit(); });
                      return Json{{"held", outcome.held}, {"reached", outcome.reached}};
                    });
}

void registerOwnCommands(Dispatcher& dispatcher, const std::shared_ptr<DialogCommands>& dialogs,
                         const std::shared_ptr<KeyStore>& keyStore, const AccentSource& accent) {
  // Never a rejection: without an accent the page keeps its own.
  dispatcher.addOwn("system_accent", RunsOn::MainThread, [accent](const Json&, const CallContext&) {
    try {
      if (const auto colour = accent()) return accentPalette(*colour);
    } catch (const std::exception&) {
    }
    return Json();
  });

  // The choosers run on the main thread while the command waits for the user on a worker, so the
  // window keeps drawing and later calls queue behind the open chooser.
  dispatcher.addOwn("save_file_dialog", RunsOn::TaskPool, [dialogs](const Json& json, const CallContext& context) {
    const Args args("save_file_dialog", json, context);
    const std::string defaultName = args.text("defaultName");
    const auto filters = args.dialogFilters("filters");
    const std::string contents = args.text("contentsB64");
    return Json(dialogs->saveFile(defaultName, filters, contents));
  });
  dispatcher.addOwn("open_file_dialog_read", RunsOn::TaskPool, [dialogs](const Json& json, const CallContext& context) {
    const Args args("open_file_dialog_read", json, context);
    const std::string title = args.text("title");
    const auto filters = args.dialogFilters("filters");
    const auto maxBytes = args.has("maxBytes") ? std::optional(args.unsignedInteger("maxBytes")) : std::nullopt;
    const auto contents = dialogs->openFileRead(title, filters, maxBytes);
    return contents ? Json(*contents) : Json();
  });
  dispatcher.addOwn("pick_folder_write_texts", RunsOn::TaskPool,
                    [dialogs](const Json& json, const CallContext& context) {
                      const Args args("pick_folder_write_texts", json, context);
                      const std::string title = args.text("title");
                      const auto folder = dialogs->pickFolderWriteTexts(title, args.namedTexts("files"));
                      return folder ? Json(*folder) : Json();
                    });

  // The keyring may take its time (or ask the user to unlock it), so these stay off the main thread.
  dispatcher.addOwn("read_endpoint_key", RunsOn::TaskPool, [keyStore](const Json&, const CallContext&) {
    const auto key = keyStore->read();
    return key ? Json(*key) : Json();
  });
  dispatcher.addOwn("store_endpoint_key", RunsOn::TaskPool, [keyStore](const Json& json, const CallContext& context) {
    const std::string key = Args("store_endpoint_key", json, context).text("key");
    if (key.empty()) throw CommandError("API Key 不能是空的");
    // The keyring takes the key as a C string: it would keep only the part before a NUL.
    if (key.find('\0') != std::string::npos) throw CommandError("API Key 不能含有 NUL 字元");
    keyStore->store(key);
    return Json();
  });
  dispatcher.addOwn("delete_endpoint_key", RunsOn::TaskPool, [keyStore](const Json&, const CallContext&) {
    keyStore->remove();
    return Json();
  });
}

void registerFolderImport(Dispatcher& dispatcher, const std::shared_ptr<FolderImport>& folderImport) {
  // The walk may take a while on a large folder, and reading is disk work: both off the main thread.
  dispatcher.addOwn(
      "pick_import_folder", RunsOn::TaskPool, [folderImport](const Json& json, const CallContext& context) {
        const Args args("pick_import_folder", json, context);
        const std::string title = args.text("title");
        const Json& given = args.value("extensions");
        std::vector<std::string> extensions;
        if (given.is_array()) {
          for (const auto& extension : given) {
            if (!extension.is_string()) break;
            extensions.push_back(extension.get<std::string>());
          }
        }
        if (!given.is_array() || extensions.size() != given.size())
          throw CommandError("invalid args `extensions` for command `pick_import_folder`: expected a list of texts");
        return folderImport->pick(title, extensions);
      });
  dispatcher.addOwn("read_import_files", RunsOn::TaskPool,
                    [folderImport](const Json& json, const CallContext& context) {
                      const Args args("read_import_files", json, context);
                      const auto grant = args.unsignedInteger("grant");
                      const auto from = args.unsignedInteger("from");
                      return folderImport->read(grant, from, args.unsignedInteger("count"));
                    });
  dispatcher.addOwn("release_import_folder", RunsOn::TaskPool,
                    [folderImport](const Json& json, const CallContext& context) {
                      folderImport->release(Args("release_import_folder", json, context).unsignedInteger("grant"));
                      return Json();
                    });
}

}  // namespace tavik::services
