#include "utf8.hpp"

#include <array>
#include <cstdint>

namespace tavik::ask_cli {
namespace {

enum class Kind { Complete, Truncated, IllFormed };

struct Sequence {
  Kind kind;
  std::size_t length;  // bytes of the character, or of the maximal ill-formed subpart
};

// Reads the sequence starting at `at` by the table of well-formed byte sequences (Unicode 3.9, D92).
Sequence sequenceAt(std::string_view s, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(s[at]);
  if (lead < 0x80) return {Kind::Complete, 1};
  std::size_t need = 0;
  std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {Kind::IllFormed, 1};
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (at + i >= s.size()) return {Kind::Truncated, i};
    const auto byte = static_cast<std::uint8_t>(s[at + i]);
    const std::uint8_t low = i == 1 ? secondLow : 0x80;
    const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
    if (byte < low || byte > high) return {Kind::IllFormed, i};
  }
  return {Kind::Complete, need};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::uint32_t codePointOf(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i])); };
  switch (s.size()) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool isWhiteSpace(std::uint32_t c) {
  static constexpr std::array<std::uint32_t, 9> kSingles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                             0x2029, 0x202F, 0x205F, 0x3000};
  if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A)) return true;
  for (auto single : kSingles)
    if (c == single) return true;
  return false;
}

}  // namespace

std::size_t validUtf8PrefixLength(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto seq = sequenceAt(bytes, at);
    if (seq.kind != Kind::Complete) break;
    at += seq.length;
  }
  return at;
}

bool isValidUtf8(std::string_view bytes) { return validUtf8PrefixLength(bytes) == bytes.size(); }

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto seq = sequenceAt(bytes, at);
    if (seq.kind == Kind::Complete)
      text.append(bytes.substr(at, seq.length));
    else
      text.append(kReplacement);
    at += seq.length;
  }
  return text;
}

std::string_view trimUnicodeWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const auto seq = sequenceAt(text, 0);
    if (seq.kind != Kind::Complete || !isWhiteSpace(codePointOf(text.substr(0, seq.length)))) break;
    text.remove_prefix(seq.length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const auto last = text.substr(start);
    if (!isValidUtf8(last) || !isWhiteSpace(codePointOf(last))) break;
    text.remove_suffix(last.size());
  }
  return text;
}

std::string Utf8Chunker::push(std::string_view bytes) {
  carry_.append(bytes);
  const auto ready = validUtf8PrefixLength(carry_);
  std::string text = carry_.substr(0, ready);
  carry_.erase(0, ready);
  return text;
}

std::string Utf8Chunker::finish() {
  std::string text = decodeUtf8Lossy(carry_);
  carry_.clear();
  return text;
}

}  // namespace tavik::ask_cli
