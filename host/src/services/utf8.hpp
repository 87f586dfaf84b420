#pragma once
#include <string>
#include <string_view>

namespace tavik::services {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. NUL is a valid character.
bool isValidUtf8(std::string_view bytes);

// Replaces every invalid sequence by U+FFFD, for names and paths that must become JSON text.
std::string toValidUtf8(std::string_view bytes);

}  // namespace tavik::services
