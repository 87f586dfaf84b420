/*
 * Adds each read to the bytes held back, releases the valid UTF-8 at their front and keeps the
 * rest for later.
 */
#include "ask_cli/utf8_chunker.hpp"

#include "lib/utf8.hpp"

namespace tavik::ask_cli {

std::string Utf8Chunker::push(std::string_view bytes) {
  carry_.append(bytes);
  const auto ready = validUtf8PrefixLength(carry_);
  std::string text = carry_.substr(0, ready);
  carry_.erase(0, ready);
  return text;
}

std::string Utf8Chunker::finish() {
  std::string text = toValidUtf8(carry_);
  carry_.clear();
  return text;
}

}  // namespace tavik::ask_cli
