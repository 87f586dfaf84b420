#include "open_rule.hpp"

#include <filesystem>
#include <regex>

#include "command.hpp"
#include "path_scope.hpp"

namespace tavik::services {
namespace {

bool hasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

bool isAdmittedLink(std::string_view target) {
  static const std::regex kLink(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  // Control characters have no business in a link and could confuse the handler that receives it.
  return !hasControlCharacter(target) && std::regex_search(target.begin(), target.end(), kLink);
}

}  // namespace

OpenTarget OpenRule::admit(std::string_view target) const {
  if (isAdmittedLink(target)) return {OpenTarget::Kind::Link, std::string(target)};

  if (const auto elements = splitAbsolutePath(target); elements && !elements->empty()) {
    const std::string folder = joinElements(*elements);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
      std::lock_guard lock(mutex_);
      if (elements->back() == "vellora" || folder == exportFolder_) return {OpenTarget::Kind::Folder, folder};
    }
  }
  throw CommandError("不允許打開這個位址: " + std::string(target));
}

void OpenRule::rememberExportFolder(std::string_view folder) {
  const auto elements = splitAbsolutePath(folder);
  std::lock_guard lock(mutex_);
  if (elements) exportFolder_ = joinElements(*elements);
}

}  // namespace tavik::services
