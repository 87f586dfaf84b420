/*
 * Text from the page becomes a JSON value through a SAX handler, which leaves a marker entry in
 * objects that repeat a key, and Args then takes single arguments out of such a value. The free
 * readers check one value and throw Malformed with a bare reason. Args::read catches that and
 * passes it to Args::fail, which adds the key and the command and throws CommandError. Lists of
 * records go down the same chain to readText, so a fault deep inside a list is reported under the
 * argument's own key.
 */
#include "lib/args.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavik {
namespace {

// Holds, inside an object, the keys that the page's text gave more than once. The control character
// keeps it apart from any key the page's own code would choose; a page that sends it only refuses itself.
constexpr const char* kRepeatedKeys = "\x01repeated keys";

// Builds the value like nlohmann's own parser, but notes repeated keys instead of dropping them.
// NOLINTNEXTLINE(bugprone-exception-escape): the base's special members are noexcept, and none of ours throws
class MessageBuilder : public nlohmann::json_sax<Json> {
 public:
  // Complete only when sax_parse has returned true; after a failure it holds whatever was built up
  // to that point.
  Json result;

  // put never returns null, so its pointer converts to true, which tells the parser to go on.
  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  bool string(string_t& value) override { return put(std::move(value)); }
  bool binary(binary_t& value) override { return put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override {
    // The empty object is stored in its parent first and its address pushed, so the members that
    // follow are written in place.
    open_.push_back(put(Json::object()));
    return true;
  }
  bool key(string_t& key) override {
    Json& object = *open_.back();
    // Must run before the value arrives, while contains still speaks of earlier members only. For
    // {"a":1,"a":2} the second "a" creates the marker entry as null, push_back turns it into
    // ["a"], and the 2 then replaces the 1.
    if (object.contains(key)) object[kRepeatedKeys].push_back(key);
    // One key is enough despite nesting: a nested container takes its slot in put before its own
    // keys overwrite this one.
    key_ = std::move(key);
    return true;
  }
  bool end_object() override {
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    open_.push_back(put(Json::array()));
    return true;
  }
  bool end_array() override {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // Returning false makes sax_parse return false instead of throwing, so the text is kept here
    // for parseMessageJson.
    error_ = error.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  // Stores a value at the parser's current position: as the root, at the end of the open array, or
  // under the latest key of the open object. The returned address lets a container be filled
  // afterwards.
  Json* put(Json value) {
    if (open_.empty()) {
      result = std::move(value);
      return &result;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  // Path from the root to the innermost open container. The pointers stay valid because only the
  // innermost one grows: an array's push_back may move its elements, but by then none of them is
  // still open.
  std::vector<Json*> open_;
  std::string key_;
  std::string error_;
};

std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    // A plain dump throws on invalid UTF-8; the replace handler keeps the error text itself from
    // failing. The dump brings its own double quotes, hence no backticks.
    case Json::value_t::string: return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "binary data";
  }
}

// A record's reason, without the key and command that Args adds around it.
struct Malformed {
  std::string reason;
};

[[noreturn]] void wrongType(const Json& found, std::string_view expected) {
  throw Malformed{"invalid type: " + describe(found) + ", expected " + std::string(expected)};
}

// Malformed is not a std::exception, so this and the other readers have to run inside Args::read
// to end as a CommandError.
std::string readText(const Json& value) {
  if (!value.is_string()) wrongType(value, "a string");
  return value.get<std::string>();
}

std::vector<std::string> readTexts(const Json& value) {
  if (!value.is_array()) wrongType(value, "a sequence");
  std::vector<std::string> texts;
  texts.reserve(value.size());
  // One wrong element refuses the whole list: ["png", 3] gives "invalid type: integer `3`,
  // expected a string". An empty array gives an empty vector.
  for (const Json& element : value) texts.push_back(readText(element));
  return texts;
}

const Json& recordArray(const Json& value) {
  if (!value.is_array()) wrongType(value, "a sequence");
  return value;
}

// A record is an object with each of its two keys exactly once (others ignored), or [first, second].
template <typename Record, typename ReadFirst, typename ReadSecond>
Record readRecord(const Json& value, std::string_view recordName, const char* first, const char* second,
                  ReadFirst readFirst, ReadSecond readSecond) {
  if (value.is_array()) {
    if (value.size() != 2) {
      throw Malformed{"invalid length " + std::to_string(value.size()) + ", expected struct " +
                      std::string(recordName) + " with 2 elements"};
    }
    // Braces evaluate left to right, so when both values are wrong the first one is reported.
    return Record{readFirst(value[0]), readSecond(value[1])};
  }
  if (!value.is_object()) wrongType(value, "struct " + std::string(recordName));
  // The marker is there only if the value came through parseMessageJson. Repeats of keys other
  // than the two fields are ignored, like those keys themselves.
  if (auto repeated = value.find(kRepeatedKeys); repeated != value.end()) {
    for (const Json& key : *repeated) {
      if (key == first || key == second) throw Malformed{"duplicate field `" + key.get<std::string>() + "`"};
    }
  }
  // Presence of both is settled before either value is read: {"name":1} read as NamedText reports
  // the missing `content`, not the wrong type of `name`.
  for (const char* field : {first, second}) {
    if (!value.contains(field)) throw Malformed{"missing field `" + std::string(field) + "`"};
  }
  return Record{readFirst(value.at(first)), readSecond(value.at(second))};
}

DialogFilter readDialogFilter(const Json& value) {
  return readRecord<DialogFilter>(value, "DialogFilter", "name", "extensions", readText, readTexts);
}

NamedText readNamedText(const Json& value) {
  return readRecord<NamedText>(value, "NamedText", "name", "content", readText, readText);
}

template <typename Record>
std::vector<Record> readRecords(const Json& value, Record (*readOne)(const Json&)) {
  std::vector<Record> records;
  for (const Json& element : recordArray(value)) records.push_back(readOne(element));
  return records;
}

const Json& emptyObject() {
  // Static, because Args keeps a pointer to it beyond the constructor call.
  static const Json empty = Json::object();
  return empty;
}

}  // namespace

Json parseMessageJson(std::string_view text) {
  MessageBuilder builder;
  try {
    if (Json::sax_parse(text, &builder)) return std::move(builder.result);
  } catch (const Json::exception& error) {
    // Building can throw as well: if the page sends the marker key itself with a number and then
    // repeats another key, push_back on that number raises a type error.
    throw std::invalid_argument(error.what());
  }
  throw std::invalid_argument(builder.error());
}

// args_ is never null and points to an object in either case, so a non-object argument value ends
// in the missing-key error of required().
Args::Args(std::string command, const Json& args, CallContext context)
    : command_(std::move(command)), args_(args.is_object() ? &args : &emptyObject()), context_(std::move(context)) {}

void Args::fail(std::string_view key, std::string_view reason) const {
  throw CommandError("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

bool Args::has(std::string_view key) const { return args_->contains(key); }

const Json& Args::required(std::string_view key) const {
  auto found = args_->find(key);
  if (found == args_->end()) {
    // fail does not return, so the end iterator is never dereferenced below. A key that is present
    // with null passes here and is left to the caller's type check.
    fail(key, "command " + command_ + " missing required key " + std::string(key));
  }
  return *found;
}

const Json& Args::value(std::string_view key) const { return required(key); }

// The return type is the reader's. Only Malformed is translated; other exceptions pass through
// unchanged.
template <typename Read>
auto Args::read(std::string_view key, Read reader) const {
  const Json& value = required(key);
  try {
    return reader(value);
  } catch (const Malformed& malformed) {
    fail(key, malformed.reason);
  }
}

std::string Args::text(std::string_view key) const { return read(key, readText); }

std::optional<std::string> Args::optionalText(std::string_view key) const {
  auto found = args_->find(key);
  // Absence and null are settled first, so read() can fail here only on a value of another type,
  // such as a number.
  if (found == args_->end() || found->is_null()) return std::nullopt;
  return read(key, readText);
}

bool Args::boolean(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_boolean()) fail(key, "invalid type: " + describe(value) + ", expected a boolean");
  return value.get<bool>();
}

std::uint64_t Args::unsignedInteger(std::string_view key) const {
  const Json& value = required(key);
  // is_number_integer holds for signed and unsigned alike, so the second test singles out the
  // signed ones. The parser stores 7 as unsigned and -1 as signed: -1 is an invalid value, while
  // 1.0 falls through to the invalid type below.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    fail(key, "invalid value: " + describe(value) + ", expected u64");
  }
  if (!value.is_number_unsigned()) fail(key, "invalid type: " + describe(value) + ", expected u64");
  return value.get<std::uint64_t>();
}

std::vector<DialogFilter> Args::dialogFilters(std::string_view key) const {
  return read(key, [](const Json& value) { return readRecords(value, readDialogFilter); });
}

std::vector<NamedText> Args::namedTexts(std::string_view key) const {
  return read(key, [](const Json& value) { return readRecords(value, readNamedText); });
}

ChannelPtr Args::channel(std::string_view key) const {
  const Json& value = required(key);
  // A default CallContext holds an empty function, and calling that would throw
  // std::bad_function_call instead of a text naming the key.
  if (!context_.channel) fail(key, "channels are not available to this call");
  try {
    return context_.channel(value);
  } catch (const CommandError& error) {
    // Wrapped again so that the page also learns which argument and command the channel error
    // belongs to.
    fail(key, error.what());
  }
}

}  // namespace tavik
