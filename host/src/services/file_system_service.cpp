/*
 * Registers the file commands the page can call, each running on the task pool. A handler reads
 * its arguments, passes every path through the scope, and hands the admitted path, not the given
 * one, to the matching file operation. Operations without a result answer JSON null.
 */
#include "lib/args.hpp"
#include "services/file_ops.hpp"
#include "services/service_modules.hpp"

namespace tavik::services {

void registerFileSystemService(Dispatcher& dispatcher, std::shared_ptr<const PathScope> scope) {
  // Every operation reads its paths first and checks them all before touching the disk.
  auto add = [&](const char* name, auto operation) {
    // The handler copies the shared scope and the operation, since `add` and its captured
    // references end with this function. `name` is kept as a pointer, so it must be a string
    // literal.
    dispatcher.addService(name, RunsOn::TaskPool,
                          [scope, name, operation](const Json& json, const CallContext& context) {
                            const Args args(name, json, context);
                            return operation(args, *scope);
                          });
  };
  auto optionalFlag = [](const Args& args, const char* key) {
    // Missing and null both mean false.
    return args.has(key) && !args.value(key).is_null() && args.boolean(key);
  };

  add("fs.exists", [](const Args& a, const PathScope& s) { return Json(pathExists(s.admit(a.text("path")))); });
  add("fs.mkdir", [=](const Args& a, const PathScope& s) {
    const std::string path = s.admit(a.text("path"));
    makeFolder(path, optionalFlag(a, "recursive"));
    return Json();
  });
  add("fs.read_dir", [](const Args& a, const PathScope& s) { return listFolder(s.admit(a.text("path"))); });
  add("fs.read_text_file",
      [](const Args& a, const PathScope& s) { return Json(readTextFile(s.admit(a.text("path")))); });
  add("fs.write_text_file", [](const Args& a, const PathScope& s) {
    const std::string path = s.admit(a.text("path"));
    // The data argument is evaluated before writeFile opens and truncates the file, so a call that
    // fails there leaves the old content alone.
    writeFile(path, a.text("data"));
    return Json();
  });
  add("fs.remove", [=](const Args& a, const PathScope& s) {
    const std::string given = a.text("path");
    const bool recursive = optionalFlag(a, "recursive");
    // A recursive removal reaches everything below the folder, so it needs the check that covers
    // the contents too.
    const std::string path = recursive ? s.admitWithContents(given) : s.admit(given);
    removePath(path, recursive);
    return Json();
  });
  add("fs.rename", [](const Args& a, const PathScope& s) {
    // A folder moves with its contents; the target it replaces goes with its own.
    const std::string from = s.admitWithContents(a.text("oldPath"));
    const std::string to = s.admitWithContents(a.text("newPath"));
    renamePath(from, to);
    return Json();
  });
  add("fs.copy_file", [](const Args& a, const PathScope& s) {
    const std::string from = s.admit(a.text("fromPath"));
    const std::string to = s.admit(a.text("toPath"));
    copyFile(from, to);
    return Json();
  });
}

}  // namespace tavik::services
