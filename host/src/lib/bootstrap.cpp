/*
 * Produces the injected script by filling the two placeholders of the embedded source with values
 * written as JSON string literals, quotes and escapes included.
 */
#include "lib/bootstrap.hpp"

#include <stdexcept>
#include <string_view>

#include "lib/command.hpp"

namespace tavik {

// bootstrap.js, put into the executable by the build (bootstrap_source.cpp.in).
extern const std::string_view kBootstrapSource;

namespace {

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
  std::size_t at = text.find(placeholder);
  // The second search starts one character further on, so it finds only another occurrence.
  if (at == std::string::npos || text.find(placeholder, at + 1) != std::string::npos) {
    throw std::logic_error("bootstrap.js must name " + std::string(placeholder) + " exactly once");
  }
  text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bootstrapScript(const std::string& token, const std::string& messageHandler) {
  std::string script(kBootstrapSource);
  replace(script, "__TAVIK_HANDLER__", Json(messageHandler).dump());
  // Filled last: a handler name containing this placeholder would make it occur twice and throw.
  replace(script, "__TAVIK_TOKEN__", Json(token).dump());
  return script;
}

}  // namespace tavik
