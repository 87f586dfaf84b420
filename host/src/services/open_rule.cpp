#include "services/open_rule.hpp"

#include <glib.h>

#include <array>
#include <filesystem>

#include "lib/command.hpp"
#include "services/path_scope.hpp"

namespace tavik::services {
namespace {

bool hasControlCharacter(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

// A word character of any script, as "\w" is in Unicode regular expressions: letters, marks,
// decimal digits, letter numbers and connector punctuation such as "_".
bool isWordCharacter(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_CONNECT_PUNCTUATION: return true;
    default: return false;
  }
}

// The rule "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+": one of the schemes, a word character,
// then at least one more character. Links to hosts written in Chinese pass, as they should.
bool isAdmittedLink(std::string_view target) {
  // Control characters have no business in a link and could confuse the handler that receives it.
  if (hasControlCharacter(target)) return false;
  static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
  for (const auto scheme : kSchemes) {
    if (!target.starts_with(scheme)) continue;
    const std::string_view rest = target.substr(scheme.size());
    if (rest.empty()) return false;
    const gunichar first = g_utf8_get_char_validated(rest.data(), static_cast<gssize>(rest.size()));
    if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2) || !isWordCharacter(first)) {
      return false;
    }
    return rest.size() > static_cast<size_t>(g_unichar_to_utf8(first, nullptr));
  }
  return false;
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
