/*
 * Feeds byte sequences to a Utf8Chunker one read at a time and compares what each read releases
 * and what finish() adds.
 */
#include "ask_cli/utf8_chunker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::ask_cli {
namespace {

// U+FFFD, the replacement character, as UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Chunker, NeverSplitsACharacterAndLosesNoByte) {
  struct Row {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> pushed;  // what each read releases
    std::string finished;
  };
  // After \xFF the second read releases nothing, though "ef" is valid, because the bad byte is
  // still at the front. The unfinished \xE4\xB8 ends as one replacement character, not two.
  for (const auto& row : std::vector<Row>{
           {"character split across reads",
            {"a\xE4",
             "\xB8\xAD"
             "b"},
            {"a",
             "\xE4\xB8\xAD"
             "b"},
            ""},
           {"four bytes one at a time", {"\xF0", "\x9F", "\x98", "\x80"}, {"", "", "", "\xF0\x9F\x98\x80"}, ""},
           {"ill-formed byte holds back the rest",
            {"ab\xFF"
             "cd",
             "ef"},
            {"ab", ""},
            kFffd + "cdef"},
           {"output ends inside a character", {"x\xE4\xB8"}, {"x"}, kFffd},
       }) {
    Utf8Chunker chunker;
    for (std::size_t i = 0; i < row.reads.size(); ++i) EXPECT_EQ(chunker.push(row.reads[i]), row.pushed[i]) << row.name;
    EXPECT_EQ(chunker.finish(), row.finished) << row.name;
  }
}

}  // namespace
}  // namespace tavik::ask_cli
