/*
 * Decodes UTF-8 one sequence at a time; validation, repair and trimming are all loops over that
 * one decoder, so they agree on what is well-formed. Each step advances by the length the decoder
 * reports, which is at least 1 even for bad bytes, so the loops always end. No state is kept
 * between calls.
 */
#include "lib/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tavik {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isWhiteSpace(char32_t c) {
  static constexpr std::array<char32_t, 9> kSingles = {0x20,   0x85,   0xA0,   0x1680, 0x2028,
                                                       0x2029, 0x202F, 0x205F, 0x3000};
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A) ||
         std::find(kSingles.begin(), kSingles.end(), c) != kSingles.end();
}

}  // namespace

// Requires at < bytes.size(), as the lead byte is read unchecked. The lead fixes the length and
// the range allowed for the second byte; later bytes may be anything from 80 to BF.
Utf8Sequence readUtf8Sequence(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {Utf8Sequence::Complete, 1, lead};
  std::size_t need = 0;
  char32_t codePoint = 0;
  std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;   // overlong
    if (lead == 0xED) secondHigh = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;   // overlong
    if (lead == 0xF4) secondHigh = 0x8F;  // above U+10FFFF
  } else {
    return {Utf8Sequence::IllFormed, 1, 0};
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (at + i >= bytes.size()) return {Utf8Sequence::Truncated, i, 0};
    const std::uint8_t low = i == 1 ? secondLow : 0x80;
    const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
    // The offending byte is not counted, since it may start a character of its own: E2 82 41 gives
    // length 2, and 41 is then read as "A".
    if (byte(at + i) < low || byte(at + i) > high) return {Utf8Sequence::IllFormed, i, 0};
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  return {Utf8Sequence::Complete, need, codePoint};
}

std::size_t validUtf8PrefixLength(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto sequence = readUtf8Sequence(bytes, at);
    if (sequence.kind != Utf8Sequence::Complete) break;
    at += sequence.length;
  }
  return at;
}

bool isValidUtf8(std::string_view bytes) { return validUtf8PrefixLength(bytes) == bytes.size(); }

std::string toValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const auto sequence = readUtf8Sequence(bytes, at);
    // A truncated tail is replaced too, by one mark for all its bytes.
    text.append(sequence.kind == Utf8Sequence::Complete ? bytes.substr(at, sequence.length) : kReplacement);
    at += sequence.length;
  }
  return text;
}

std::string_view trimUnicodeWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const auto first = readUtf8Sequence(text, 0);
    if (first.kind != Utf8Sequence::Complete || !isWhiteSpace(first.codePoint)) break;
    text.remove_prefix(first.length);
  }
  while (!text.empty()) {
    // Steps back over continuation bytes to the likely lead: for E3 80 80 (U+3000) from the last
    // 80 to E3.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const auto last = readUtf8Sequence(text, start);
    // The character must end exactly at the end of the text: in 20 80 the space is found, but 0 +
    // 1 != 2, so the stray 80 stops the trimming.
    if (last.kind != Utf8Sequence::Complete || start + last.length != text.size() || !isWhiteSpace(last.codePoint))
      break;
    text.remove_suffix(last.length);
  }
  return text;
}

}  // namespace tavik
