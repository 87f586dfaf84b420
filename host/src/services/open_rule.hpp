#pragma once
// What the shell-open service may hand to the desktop: mail, phone and web links, the data folder
// and the folder of the latest folder export.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::services {

struct OpenTarget {
  enum class Kind { Link, Folder } kind;
  std::string value;  // the link as given, or the folder's normalised absolute path
};

class OpenRule {
 public:
  // Throws CommandError for anything the rule does not admit.
  OpenTarget admit(std::string_view target) const;
  // The folder answered by the latest folder export of this run; it replaces the one before.
  void rememberExportFolder(std::string_view folder);

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> exportFolder_;
};

}  // namespace tavik::services
