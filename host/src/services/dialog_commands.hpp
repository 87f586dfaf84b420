#pragma once
// The commands that move file contents to and from places the user picks in the desktop's
// choosers, and the page's own folder chooser. One chooser at a time: a later call waits until
// the open one is answered.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/args.hpp"
#include "platform/file_dialogs.hpp"
#include "services/open_rule.hpp"

namespace tavik::services {

class DialogCommands {
 public:
  DialogCommands(std::unique_ptr<platform::FileDialogs> dialogs, std::shared_ptr<OpenRule> openRule);

  // true when written, false when cancelled. Refuses contents that are not strict base64 before
  // any chooser opens.
  bool saveFile(const std::string& defaultName, const std::vector<DialogFilter>& filters,
                const std::string& contentsB64);
  // The file's bytes in base64, or nothing when cancelled.
  // A file larger than `maxBytes` is refused before it is read.
  std::optional<std::string> openFileRead(const std::string& title, const std::vector<DialogFilter>& filters,
                                          std::optional<std::uint64_t> maxBytes = std::nullopt);
  // The chosen folder, or nothing when cancelled. Every name is checked before the chooser opens;
  // the files are written in order and the first failure stops the rest.
  std::optional<std::string> pickFolderWriteTexts(const std::string& title, const std::vector<NamedText>& files);
  // The page's folder chooser (the data folder).
  std::optional<std::string> pickFolder(const std::string& title);
  // A folder chooser whose answer stays in the host: the path as the system gives it, for reading.
  std::optional<std::string> pickFolderToRead(const std::string& title);
  // The event loop has ended: calls waiting for a chooser answer as cancelled.
  void stop();

 private:
  // Runs a chooser under the one-at-a-time lock; a chosen entry that is no path becomes "path: {}".
  template <typename Choose>
  std::optional<std::string> choose(Choose choose);

  std::unique_ptr<platform::FileDialogs> dialogs_;
  std::shared_ptr<OpenRule> openRule_;
  std::mutex oneAtATime_;
};

}  // namespace tavik::services
