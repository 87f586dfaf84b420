#pragma once
// A tool's standard output reaches the page in pieces that never split a character.
#include <string>
#include <string_view>

namespace tavik::ask_cli {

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
