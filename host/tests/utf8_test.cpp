#include "lib/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8, ValidPrefixStopsBeforeUnfinishedOrIllFormedSequences) {
  struct Row {
    std::string bytes;
    std::size_t length;
  };
  for (const auto& row : std::vector<Row>{
           {"abc", 3},
           {"a\xE4\xB8\xAD", 4},
           {"a\xE4\xB8", 1},         // unfinished 3-byte character
           {"\xF0\x9F\x98", 0},      // unfinished 4-byte character
           {"a\x80z", 1},            // stray continuation byte
           {"\xC0\xAF", 0},          // overlong
           {"\xE0\x9F\x80", 0},      // overlong 3-byte form
           {"\xED\xA0\x80", 0},      // surrogate
           {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
           {"\xF0\x9F\x98\x80!", 5},
       }) {
    EXPECT_EQ(validUtf8PrefixLength(row.bytes), row.length) << row.bytes;
  }
}

TEST(Utf8, LossyDecodingReplacesEachMaximalIllFormedSubpart) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  for (const auto& row : std::vector<Row>{
           {"a\x80z", "a" + kFffd + "z"},
           {"\xE4\xB8", kFffd},
           {"\xE4\xB8Z", kFffd + "Z"},
           {"\xC2\x41\x42", kFffd + "AB"},
           {"\xF0\x80\x80", kFffd + kFffd + kFffd},
           {"\xED\xA0\x80", kFffd + kFffd + kFffd},
           // The example of the Unicode Standard's recommended practice (U+FFFD substitution).
           {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", kFffd + kFffd + kFffd + kFffd + "A"},
           {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
       }) {
    EXPECT_EQ(toValidUtf8(row.bytes), row.text) << row.bytes;
  }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  struct Row {
    std::string text;
    std::string trimmed;
  };
  for (const auto& row : std::vector<Row>{
           {"  gpt-5\t", "gpt-5"},
           {" \n\r ", ""},
           {"", ""},
           {"\xE3\x80\x80x y\xC2\xA0", "x y"},                        // U+3000 and U+00A0
           {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},                        // U+200B is not white space
           {"\xE2\x80\xA8\xE6\x96\x87\xE2\x80\x83", "\xE6\x96\x87"},  // U+2028 and U+2003 around a letter
       }) {
    EXPECT_EQ(trimUnicodeWhiteSpace(row.text), row.trimmed) << row.text;
  }
}

}  // namespace
}  // namespace tavik
