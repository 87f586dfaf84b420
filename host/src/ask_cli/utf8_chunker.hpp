#pragma once
// UTF-8 helpers for a tool's output: its stdout reaches the page in pieces that never split a character.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik::ask_cli {

// Length of the longest prefix that is well-formed UTF-8 (RFC 3629). Stops before an
// unfinished character at the end as well as before an ill-formed sequence.
std::size_t validUtf8PrefixLength(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// Decodes with one U+FFFD per maximal ill-formed subpart, as the Unicode Standard recommends.
std::string decodeUtf8Lossy(std::string_view bytes);

// Trims characters with the Unicode White_Space property from both ends of valid UTF-8.
std::string_view trimUnicodeWhiteSpace(std::string_view text);

// Cuts a byte stream into text pieces: each push() returns the complete characters read so far
// (possibly nothing) and keeps an unfinished character, or everything from an ill-formed byte on,
// for later; finish() decodes what is left with replacement characters.
class Utf8Chunker {
 public:
  std::string push(std::string_view bytes);
  std::string finish();

 private:
  std::string carry_;
};

}  // namespace tavik::ask_cli
