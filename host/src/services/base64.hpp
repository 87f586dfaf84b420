#pragma once
// Standard base64 (RFC 4648, section 4) for file bytes crossing the page boundary.
#include <string>
#include <string_view>

namespace tavik::services {

// Always padded.
std::string encodeBase64(std::string_view bytes);

// Strict: canonical padding required, no characters outside the alphabet (whitespace included),
// zero unused bits in the last character. Throws std::invalid_argument with the reason.
std::string decodeBase64(std::string_view text);

}  // namespace tavik::services
