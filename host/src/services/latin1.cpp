/*
 * Converts between raw bytes and UTF-8 text one character at a time; the way back gives up on the
 * whole text at the first character that does not fit.
 */
#include "services/latin1.hpp"

#include "lib/utf8.hpp"

namespace tavik::services {

std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // From 0x80 up a byte needs two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::optional<std::string> utf8ToLatin1(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto sequence = readUtf8Sequence(text, i);
    if (sequence.kind != Utf8Sequence::Complete || sequence.codePoint > 0xFF) return std::nullopt;
    out += static_cast<char>(sequence.codePoint);
    i += sequence.length;
  }
  return out;
}

}  // namespace tavik::services
