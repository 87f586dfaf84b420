#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavik::services {

// HTTP header values and reason phrases are bytes; as text each byte is the character of the same
// number (U+0000 to U+00FF), the way browsers expose them.
std::string latin1ToUtf8(std::string_view bytes);
// The reverse; nothing when a character lies above U+00FF or the text is not UTF-8.
std::optional<std::string> utf8ToLatin1(std::string_view text);

}  // namespace tavik::services
