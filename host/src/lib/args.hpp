#pragma once
// Reads a command's arguments from its JSON object, one key at a time in the order the command
// needs them; the first missing or malformed key throws CommandError with the page-facing text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/command.hpp"

namespace tavik {

// One file-type choice of a file dialog.
struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// One file to write into a chosen folder.
struct NamedText {
  std::string name;
  std::string content;
};

// Parses a message from the page. Unlike a plain parse, a key repeated inside one object is
// remembered, so that records can refuse it (a plain parse would silently keep one value).
// Throws std::invalid_argument, with the parser's description, on malformed text.
Json parseMessageJson(std::string_view text);

class Args {
 public:
  // `args` that is not an object reads as an object without keys. `args` must outlive the reader.
  Args(std::string command, const Json& args, CallContext context = {});

  std::string text(std::string_view key) const;
  // Null and absent both read as nothing.
  std::optional<std::string> optionalText(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::uint64_t unsignedInteger(std::string_view key) const;
  std::vector<DialogFilter> dialogFilters(std::string_view key) const;
  std::vector<NamedText> namedTexts(std::string_view key) const;
  ChannelPtr channel(std::string_view key) const;
  // Any JSON value, as given.
  const Json& value(std::string_view key) const;
  bool has(std::string_view key) const;

 private:
  const Json& required(std::string_view key) const;
  template <typename Read>
  auto read(std::string_view key, Read reader) const;
  [[noreturn]] void fail(std::string_view key, std::string_view reason) const;

  std::string command_;
  const Json* args_;
  CallContext context_;
};

}  // namespace tavik
