/*
 * Converts between bytes and padded Base64. The encoder takes three bytes at a time and the
 * decoder gathers six bits per character; the decoder is strict and throws std::invalid_argument
 * for text the encoder could not have produced.
 */
#include "services/base64.hpp"

#include <array>
#include <stdexcept>

namespace tavik::services {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  // -1 marks characters outside the alphabet, "=" among them, because 0 is the value of "A".
  table.fill(-1);
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}
constexpr auto kDecode = makeDecodeTable();

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  // Written by index into a buffer of the final size: bodies of megabytes pass through here.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The second byte is read only if it exists. A lone "M" (77) gives indexes 19 and 16, so "TQ",
    // and the "=" fill supplies the rest.
    const unsigned v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw std::invalid_argument("length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  size_t padding = 0;
  // Non-empty text has at least four characters after the length check, so looking at the last but
  // one stays in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const size_t dataEnd = text.size() - padding;

  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < dataEnd; ++i) {
    const int v = kDecode[static_cast<unsigned char>(text[i])];
    if (v < 0) {
      throw std::invalid_argument(text[i] == '=' ? "padding at offset " + std::to_string(i) + " before the end"
                                                 : "invalid character at offset " + std::to_string(i));
    }
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    // bits counts the low bits of buffer not yet written; older bits simply shift out at the top.
    // "TQ==" gives 12 bits, writes 77 and leaves four zeros, while "TR==" leaves a 1 and is
    // refused below.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  // Whatever is left over must be zero, or the text is not the canonical encoding of any bytes.
  if ((buffer & ((1u << bits) - 1)) != 0) throw std::invalid_argument("non-zero trailing bits");
  return out;
}

}  // namespace tavik::services
