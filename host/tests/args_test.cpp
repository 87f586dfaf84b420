/*
 * Pins down how command arguments are read from JSON, including the exact wording of each error.
 * Most checks are rows of one table: a row's JSON text is parsed, wrapped in an Args for the
 * command cmd, and read by the row's function, and the resulting message is compared with the
 * expected one. Separate tests cover the values that successful reads return, channels, and text
 * that isn't valid JSON.
 */
#include "lib/args.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace tavik {
namespace {

// The text a read fails with, or "" when it succeeds.
std::string failure(const std::function<void()>& read) {
  // Just CommandError is turned into text. Another kind of exception passes through and fails the
  // test, so it can't be mistaken for an expected refusal.
  try {
    read();
  } catch (const CommandError& error) {
    return error.what();
  }
  return "";
}

// One row of the table. An empty expected text means that the read must succeed.
struct Case {
  const char* name;
  const char* args;
  std::function<void(const Args&)> read;
  const char* expected;
};

// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ArgsTexts : public testing::TestWithParam<Case> {};

TEST_P(ArgsTexts, FailsWithTheExactText) {
  const Case& c = GetParam();
  // The parsed value must still show repeated keys inside a record, because filterRepeatedField
  // expects the reader to report them from it.
  Json args = parseMessageJson(c.args);
  EXPECT_EQ(failure([&] { c.read(Args("cmd", args)); }), c.expected);
}

// These two discard the result, since the table checks just the error text;
// ReadsRecordsInBothForms checks the values.
const auto filters = [](const Args& a) { a.dialogFilters("filters"); };
const auto files = [](const Args& a) { a.namedTexts("files"); };

// Records may be objects or arrays. In an object, a missing or repeated known field is an error,
// while unknown keys are ignored even when repeated, as x is in filterRepeatedOtherKey. An array
// must match the fields in number, so a filter with one or three elements is refused. In
// filterExtensionsAsText the first filter is fine and the error comes from the second, whose
// extensions are a bare string. The names become part of the test names, so they must be unique
// and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Reader, ArgsTexts,
    testing::Values(
        Case{"present", R"({"t":"x"})", [](const Args& a) { a.text("t"); }, ""},
        Case{"missing", R"({})", [](const Args& a) { a.text("t"); },
             "invalid args `t` for command `cmd`: command cmd missing required key t"},
        Case{"argsNotObject", R"([1,2])", [](const Args& a) { a.text("t"); },
             "invalid args `t` for command `cmd`: command cmd missing required key t"},
        Case{"integerForText", R"({"t":5})", [](const Args& a) { a.text("t"); },
             "invalid args `t` for command `cmd`: invalid type: integer `5`, expected a string"},
        Case{"nullForText", R"({"t":null})", [](const Args& a) { a.text("t"); },
             "invalid args `t` for command `cmd`: invalid type: null, expected a string"},
        Case{"firstFailureWins", R"({"b":1})",
             [](const Args& a) {
               // The missing a throws at once, so the wrong type of b is never reported. The order
               // of reads decides which error the caller sees.
               a.text("a");
               a.text("b");
             },
             "invalid args `a` for command `cmd`: command cmd missing required key a"},
        Case{"laterKeyMalformed", R"({"a":"x","b":true})",
             [](const Args& a) {
               // This read succeeds, so the error has to name b and not the first key.
               a.text("a");
               a.text("b");
             },
             "invalid args `b` for command `cmd`: invalid type: boolean `true`, expected a string"},
        Case{"optionalNull", R"({"m":null})", [](const Args& a) { a.optionalText("m"); }, ""},
        Case{"optionalAbsent", R"({})", [](const Args& a) { a.optionalText("m"); }, ""},
        Case{"optionalWrong", R"({"m":1.5})", [](const Args& a) { a.optionalText("m"); },
             "invalid args `m` for command `cmd`: invalid type: floating point `1.5`, expected a string"},
        Case{"booleanWrong", R"({"b":"yes"})", [](const Args& a) { a.boolean("b"); },
             "invalid args `b` for command `cmd`: invalid type: string \"yes\", expected a boolean"},
        Case{"negativeUnsigned", R"({"n":-1})", [](const Args& a) { a.unsignedInteger("n"); },
             "invalid args `n` for command `cmd`: invalid value: integer `-1`, expected u64"},
        Case{"filterExtensionsAsText", R"({"filters":[{"name":"備份檔","extensions":["zip"]},["圖","png"]]})", filters,
             "invalid args `filters` for command `cmd`: invalid type: string \"png\", expected a sequence"},
        Case{"filtersEmpty", R"({"filters":[]})", filters, ""},
        Case{"filtersNotArray", R"({"filters":{}})", filters,
             "invalid args `filters` for command `cmd`: invalid type: map, expected a sequence"},
        Case{"filterMissingField", R"({"filters":[{"name":"a"}]})", filters,
             "invalid args `filters` for command `cmd`: missing field `extensions`"},
        Case{"filterRepeatedField", R"({"filters":[{"name":"a","extensions":[],"name":"b"}]})", filters,
             "invalid args `filters` for command `cmd`: duplicate field `name`"},
        Case{"filterRepeatedOtherKey", R"({"filters":[{"x":1,"name":"a","x":2,"extensions":["md"]}]})", filters, ""},
        Case{
            "filterThreeElements", R"({"filters":[["a",["md"],"c"]]})", filters,
            "invalid args `filters` for command `cmd`: invalid length 3, expected struct DialogFilter with 2 elements"},
        Case{
            "filterOneElement", R"({"filters":[["a"]]})", filters,
            "invalid args `filters` for command `cmd`: invalid length 1, expected struct DialogFilter with 2 elements"},
        Case{"filterExtensionNotText", R"({"filters":[{"name":"a","extensions":[1]}]})", filters,
             "invalid args `filters` for command `cmd`: invalid type: integer `1`, expected a string"},
        Case{"filterAsText", R"({"filters":["zip"]})", filters,
             "invalid args `filters` for command `cmd`: invalid type: string \"zip\", expected struct DialogFilter"},
        Case{"filesArrays", R"({"files":[["a.md","x"],["b.md",""]]})", files, ""},
        Case{"fileThirdKeyIgnored", R"({"files":[{"name":"a.md","content":"x","size":3}]})", files, ""},
        Case{"fileMissingContent", R"({"files":[{"name":"a.md"}]})", files,
             "invalid args `files` for command `cmd`: missing field `content`"},
        Case{"fileRepeatedContent", R"({"files":[{"name":"a.md","content":"x","content":"y"}]})", files,
             "invalid args `files` for command `cmd`: duplicate field `content`"},
        Case{"fileNumberContent", R"({"files":[["a.md",3]]})", files,
             "invalid args `files` for command `cmd`: invalid type: integer `3`, expected a string"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The object gives content before name to show that its keys may come in either order, while the
// array form goes by position: name first, then content or extensions.
TEST(Args, ReadsRecordsInBothForms) {
  Json args = parseMessageJson(
      R"({"files":[{"content":"甲","name":"a.md"},["b.md","乙"]],"filters":[["備份檔",["zip","bak"]]]})");
  Args reader("pick", args);
  auto texts = reader.namedTexts("files");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].name, "a.md");
  EXPECT_EQ(texts[0].content, "甲");
  EXPECT_EQ(texts[1].name, "b.md");
  EXPECT_EQ(texts[1].content, "乙");
  auto filterList = reader.dialogFilters("filters");
  ASSERT_EQ(filterList.size(), 1u);
  EXPECT_EQ(filterList[0].name, "備份檔");
  EXPECT_EQ(filterList[0].extensions, (std::vector<std::string>{"zip", "bak"}));
}

// At the top level a repeated key is no error, unlike a repeated field inside a record.
TEST(Args, RepeatedTopLevelKeyKeepsTheLastValue) {
  Json args = parseMessageJson(R"({"t":"first","t":"last"})");
  EXPECT_EQ(Args("cmd", args).text("t"), "last");
}

TEST(Args, ChannelComesFromTheCallContext) {
  struct Sink : Channel {
    void send(const Json&) override {}
  };
  auto sink = std::make_shared<Sink>();
  // Stands in for the code that turns a channel's JSON value into a live channel. It knows a
  // single value and refuses others by throwing.
  CallContext context{[&](const Json& value) -> ChannelPtr {
    if (value != "__CHANNEL__:1") throw CommandError("not a channel");
    return sink;
  }};
  Json args = parseMessageJson(R"({"good":"__CHANNEL__:1","bad":7})");
  Args reader("ask", args, context);
  // The reader must hand back the very channel the context supplied, so the pointers are compared.
  EXPECT_EQ(reader.channel("good"), sink);
  // The text thrown by the context is kept, with the key and command put in front of it.
  EXPECT_EQ(failure([&] { reader.channel("bad"); }), "invalid args `bad` for command `ask`: not a channel");
  // Built without a context, the reader refuses even a value that was accepted above.
  EXPECT_EQ(failure([&] { Args("ask", args).channel("good"); }),
            "invalid args `good` for command `ask`: channels are not available to this call");
}

TEST(Args, MalformedTextIsAParseError) {
  // In order: an unclosed object, a key without a value, a lone surrogate escape, a trailing
  // comma, and no text at all.
  for (const char* text : {"{", "{\"a\":}", "\"\\ud800\"", "[1,]", ""}) {
    EXPECT_THROW(parseMessageJson(text), std::invalid_argument) << text;
  }
}

}  // namespace
}  // namespace tavik
