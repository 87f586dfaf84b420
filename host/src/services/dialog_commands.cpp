/*
 * Connects the desktop's choosers with file reading and writing. The picking methods all pass
 * through choose, which serialises them with one mutex held only while a chooser is open; the file
 * work happens after it is released. Cancelling comes back as false or an empty optional, while
 * refusals and failed reads or writes leave as CommandError.
 */
#include "services/dialog_commands.hpp"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "lib/utf8.hpp"
#include "services/base64.hpp"
#include "services/file_name_rule.hpp"
#include "services/file_ops.hpp"

namespace tavik::services {
namespace {

std::vector<platform::FileTypeFilter> toFileTypes(const std::vector<DialogFilter>& filters) {
  std::vector<platform::FileTypeFilter> types;
  types.reserve(filters.size());
  for (const auto& filter : filters) types.push_back({filter.name, filter.extensions});
  return types;
}

}  // namespace

DialogCommands::DialogCommands(std::unique_ptr<platform::FileDialogs> dialogs, std::shared_ptr<OpenRule> openRule)
    : dialogs_(std::move(dialogs)), openRule_(std::move(openRule)) {}

template <typename Choose>
std::optional<std::string> DialogCommands::choose(Choose choose) {
  try {
    std::lock_guard lock(oneAtATime_);
    return choose(*dialogs_);
  } catch (const platform::NotAPathError& error) {
    throw CommandError(std::string("path: ") + error.what());
  }
}

bool DialogCommands::saveFile(const std::string& defaultName, const std::vector<DialogFilter>& filters,
                              const std::string& contentsB64) {
  std::string bytes;
  try {
    // Strict decoding reports bad input as std::invalid_argument; it is turned into a CommandError
    // here, like the other failures of this command.
    bytes = decodeBase64(contentsB64);
  } catch (const std::invalid_argument& error) {
    throw CommandError(std::string("base64 decode failed: ") + error.what());
  }
  const auto path = choose([&](platform::FileDialogs& d) { return d.saveFile(defaultName, toFileTypes(filters)); });
  if (!path) return false;
  writeFile(*path, bytes);
  return true;
}

std::optional<std::string> DialogCommands::openFileRead(const std::string& title,
                                                        const std::vector<DialogFilter>& filters,
                                                        std::optional<std::uint64_t> maxBytes) {
  const auto path = choose([&](platform::FileDialogs& d) { return d.openFile(title, toFileTypes(filters)); });
  if (!path) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(*path, error);
  // A file of exactly `maxBytes` is accepted. With a limit of 10485760 bytes, a file of 12582912
  // is refused with the figures 12.0 MiB and 10 MiB in the message.
  if (maxBytes && !error && size > *maxBytes) {
    constexpr double kMiB = 1024.0 * 1024.0;
    char text[160];
    std::snprintf(text, sizeof text, "這個檔案有 %.1f MiB,超過上限 %.0f MiB,沒有讀取。", double(size) / kMiB,
                  double(*maxBytes) / kMiB);
    throw CommandError(text);
  }
  return encodeBase64(readFile(*path));
}

std::optional<std::string> DialogCommands::pickFolderWriteTexts(const std::string& title,
                                                                const std::vector<NamedText>& files) {
  for (const auto& file : files) {
    if (!isAllowedExportName(file.name)) throw CommandError("非法檔名: " + file.name);
  }
  const auto folder = choose([&](platform::FileDialogs& d) { return d.pickFolder(title); });
  if (!folder) return std::nullopt;
  // Picking the root folder gives "/", which needs no second slash; "/home/me" does.
  const std::string separator = folder->ends_with('/') ? "" : "/";
  for (const auto& file : files) writeFile(*folder + separator + file.name, file.content);
  // The files are written through the path as the system gave it; only the answer is made valid
  // UTF-8. The open rule learns the folder in that same form, and only after every write has
  // succeeded.
  const std::string answer = toValidUtf8(*folder);
  openRule_->rememberExportFolder(answer);
  return answer;
}

// Takes no lock: a call waiting in its chooser holds oneAtATime_, so locking here would wait for
// the very call that stop has to end.
void DialogCommands::stop() { dialogs_->stop(); }

std::optional<std::string> DialogCommands::pickFolder(const std::string& title) {
  const auto folder = pickFolderToRead(title);
  if (!folder) return std::nullopt;
  return toValidUtf8(*folder);
}

std::optional<std::string> DialogCommands::pickFolderToRead(const std::string& title) {
  return choose([&](platform::FileDialogs& d) { return d.pickFolder(title); });
}

}  // namespace tavik::services
