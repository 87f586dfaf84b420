/*
 * Takes a run out of the registry before killing its process tree, so a repeated cancel finds
 * nothing.
 */
#include "ask_cli/cancel.hpp"

#include "ask_cli/registry.hpp"

namespace tavik::ask_cli {

std::optional<std::string> cancelAskCli(const std::string& reqId) {
  const auto entry = ChildRegistry::instance().remove(reqId);
  if (!entry) return std::nullopt;
  auto failure = entry->killTree();
  if (failure) entry->terminate();
  return failure;
}

}  // namespace tavik::ask_cli
