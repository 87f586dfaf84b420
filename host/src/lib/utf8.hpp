#pragma once
// Strict UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF; NUL is a
// character) for bytes that reach the page as JSON text: file names, tool output, error texts.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

struct Utf8Sequence {
  enum Kind { Complete, Truncated, IllFormed };
  Kind kind;
  std::size_t length;  // bytes of the character, or of the maximal ill-formed subpart
  char32_t codePoint;  // of a complete character only
};

// The sequence starting at bytes[at], read by the table of well-formed byte sequences
// (Unicode 3.9, D92). A sequence cut short by the end of the bytes is Truncated.
Utf8Sequence readUtf8Sequence(std::string_view bytes, std::size_t at);

// Length of the longest prefix that is well-formed: it stops before an unfinished character at the
// end as well as before an ill-formed sequence.
std::size_t validUtf8PrefixLength(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// Replaces each maximal ill-formed subpart by one U+FFFD, as the Unicode Standard recommends.
std::string toValidUtf8(std::string_view bytes);

// Trims characters with the Unicode White_Space property from both ends of the text.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

}  // namespace tavik
