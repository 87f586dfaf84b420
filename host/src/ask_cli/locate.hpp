#pragma once
// Which file to start for the claude or codex tool. Nothing is cached: a tool installed while the
// program runs is found at the next run. Lookups never fail; the bare name is the last resort.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::ask_cli {

// The environment variables the lookup reads, taken once per lookup.
struct ToolEnv {
  std::optional<std::string> home;
  std::optional<std::string> pnpmHome;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> npmPrefix;  // npm_config_prefix / NPM_CONFIG_PREFIX
  std::optional<std::string> path;

  static ToolEnv fromProcess();
};

// npm's global prefix: the configured one (environment, then ~/.npmrc), else the folder above the
// one holding `node` on the search path, which is where npm puts it by default.
std::optional<std::filesystem::path> npmGlobalPrefix(const ToolEnv& env);

// The per-user install folders of the usual package managers, in the order they are tried.
std::vector<std::filesystem::path> knownToolDirs(const ToolEnv& env);

// The first known folder holding a file of that name.
std::optional<std::filesystem::path> findInKnownDirs(std::string_view name, const ToolEnv& env);

// An executable binary of this machine named "codex" (ASCII letters compared without case) at or below dir:
// every folder's own entries are looked at before its sub-folders, down to eight levels below dir.
std::optional<std::filesystem::path> findNativeExe(const std::filesystem::path& dir, std::uint8_t depth);

// The native binary of the npm package a codex launcher belongs to: the launcher is followed through
// its links to the package's own file (bin/codex.js), whose package is searched as findNativeExe
// does. Nothing for a launcher outside a package, a dangling link or a link loop.
std::optional<std::filesystem::path> findNativeBesideLauncher(const std::filesystem::path& launcher);

// The program to start for codex: the native binary inside its npm package, the package's command
// wrapper, a known folder, or the bare name. A launcher found as wrapper or in a known folder gives
// way to the native binary of its own package, so a start without Node on the search path works.
std::string findCodex(const ToolEnv& env);

std::string findClaude(const ToolEnv& env);

// Resolves a bare program name along PATH; only absolute entries are searched, never the current
// folder. A name with a slash is returned as it is.
std::optional<std::string> resolveProgram(const std::string& program, const std::optional<std::string>& pathVar);

}  // namespace tavik::ask_cli
