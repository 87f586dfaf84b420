/*
 * Finds the file to start for a tool by trying install places in a fixed order, and falls back to
 * the bare name when all of them come up empty. A ToolEnv snapshot carries the environment through
 * the lookups, so they read ~/.npmrc and the disk but not the process's variables. For codex the
 * lookup goes on past a launcher into its npm package, looking for a binary whose ELF header
 * matches the running host. File system queries use error codes, so an unreadable place counts as
 * an empty one.
 */
#include "ask_cli/locate.hpp"

#include <elf.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tavik::ask_cli {
namespace fs = std::filesystem;
namespace {

std::optional<std::string> envVar(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string_view trimAscii(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The `prefix` setting of ~/.npmrc, with a leading "~/" meaning the home folder as npm reads it.
std::optional<fs::path> npmrcPrefix(const std::string& home) {
  std::ifstream npmrc(fs::path(home) / ".npmrc");
  std::string line;
  while (std::getline(npmrc, line)) {
    const auto eq = line.find('=');
    if (eq == std::string::npos || trimAscii(std::string_view(line).substr(0, eq)) != "prefix") continue;
    auto value = trimAscii(std::string_view(line).substr(eq + 1));
    // The size check keeps a lone quote mark from being taken as both ends of a pair; "/opt/npm"
    // in quotes becomes /opt/npm.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // An empty setting does not end the search; the first non-empty prefix line wins.
    if (value.empty()) continue;
    if (value.substr(0, 2) == "~/") return fs::path(home) / value.substr(2);
    return fs::path(value);
  }
  return std::nullopt;
}

// Links are followed, so a link to a file counts and a dangling one does not; errors read as
// false.
bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Folders usually carry the execute bit too, which is why access alone would not do.
bool isExecutableFile(const fs::path& p) { return isFile(p) && ::access(p.c_str(), X_OK) == 0; }

bool equalsCodexIgnoringAsciiCase(const std::string& name) {
  static constexpr std::string_view kCodex = "codex";
  if (name.size() != kCodex.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCodex[i]) return false;
  }
  return true;
}

// The ELF identification, type and machine: enough to tell which machine a binary is built for.
using ElfHead = std::array<char, EI_NIDENT + 4>;

std::optional<ElfHead> elfHeadOf(const fs::path& file) {
  ElfHead head{};
  std::ifstream in(file, std::ios::binary);
  // A file shorter than 20 bytes fails the read, and a script fails the ELF magic, so neither
  // yields a head.
  if (!in.read(head.data(), head.size()) || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  return head;
}

// The package ships the binaries of every platform under one name; only this machine's can run.
bool runsOnThisMachine(const fs::path& file) {
  static const auto own = elfHeadOf("/proc/self/exe");
  const auto head = elfHeadOf(file);
  const auto same = [&](std::size_t at, std::size_t length) {
    return std::memcmp(head->data() + at, own->data() + at, length) == 0;
  };
  // The machine field follows the 16 identification bytes and the 2-byte type, at offset 18. The
  // type itself is not compared, so position-independent and fixed-address binaries both pass.
  // Both heads are checked first, since same dereferences them.
  return own && head && same(EI_CLASS, 1) && same(EI_DATA, 1) && same(EI_NIDENT + 2, 2);
}

}  // namespace

ToolEnv ToolEnv::fromProcess() {
  auto prefix = envVar("npm_config_prefix");
  if (!prefix) prefix = envVar("NPM_CONFIG_PREFIX");
  return ToolEnv{envVar("HOME"), envVar("PNPM_HOME"), envVar("XDG_DATA_HOME"), prefix, envVar("PATH")};
}

std::optional<fs::path> npmGlobalPrefix(const ToolEnv& env) {
  if (env.npmPrefix && !env.npmPrefix->empty()) return fs::path(*env.npmPrefix);
  if (env.home) {
    if (auto prefix = npmrcPrefix(*env.home)) return prefix;
  }
  if (auto node = resolveProgram("node", env.path)) {
    std::error_code ec;
    const auto real = fs::canonical(*node, ec);
    // With its links resolved, /opt/node/bin/node gives /opt/node.
    if (!ec) return real.parent_path().parent_path();
  }
  return std::nullopt;
}

std::vector<fs::path> knownToolDirs(const ToolEnv& env) {
  std::vector<fs::path> dirs;
  if (env.home) {
    const fs::path home(*env.home);
    for (const char* sub : {".local/bin", ".npm-global/bin", ".volta/bin", ".bun/bin"}) dirs.push_back(home / sub);
  }
  if (env.pnpmHome)
    dirs.emplace_back(*env.pnpmHome);
  else if (env.xdgDataHome)
    dirs.push_back(fs::path(*env.xdgDataHome) / "pnpm");
  else if (env.home)
    dirs.push_back(fs::path(*env.home) / ".local/share/pnpm");
  if (auto prefix = npmGlobalPrefix(env)) dirs.push_back(*prefix / "bin");
  return dirs;
}

std::optional<fs::path> findInKnownDirs(std::string_view name, const ToolEnv& env) {
  for (const auto& dir : knownToolDirs(env)) {
    auto candidate = dir / name;
    if (isFile(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> findNativeExe(const fs::path& dir, std::uint8_t depth) {
  // Depths 0 to 8 are searched. The limit also ends a walk through a folder link that points back
  // up, because is_directory follows links.
  if (depth >= 9) return std::nullopt;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<fs::path> folders;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code entryEc;
    if (it->is_directory(entryEc)) {
      folders.push_back(it->path());
    } else if (!entryEc && equalsCodexIgnoringAsciiCase(it->path().filename().string()) &&
               isExecutableFile(it->path()) && runsOnThisMachine(it->path())) {
      return it->path();
    }
  }
  for (const auto& folder : folders) {
    if (auto found = findNativeExe(folder, static_cast<std::uint8_t>(depth + 1))) return found;
  }
  return std::nullopt;
}

std::optional<fs::path> findNativeBesideLauncher(const fs::path& launcher) {
  std::error_code ec;
  const auto target = fs::canonical(launcher, ec);  // fails on a dangling link or a loop
  if (ec) return std::nullopt;
  // The launcher sits in the package folder or one below it (bin/codex.js).
  const auto folder = target.parent_path();
  // For a link leading to codex/bin/codex.js, bin has no package.json, so its parent is taken. The
  // first package.json decides: without a binary in that package the answer is nothing, and the
  // search does not climb further.
  for (const auto& dir : {folder, folder.parent_path()}) {
    if (isFile(dir / "package.json")) return findNativeExe(dir, 0);
  }
  return std::nullopt;
}

std::string findCodex(const ToolEnv& env) {
  const auto nativeOr = [](const fs::path& launcher) {
    return findNativeBesideLauncher(launcher).value_or(launcher).string();
  };
  if (auto prefix = npmGlobalPrefix(env)) {
    if (auto native = findNativeExe(*prefix / "lib/node_modules/@openai/codex", 0)) return native->string();
    const auto wrapper = *prefix / "bin/codex";
    std::error_code ec;
    // exists follows links, so a dangling wrapper falls through to the known folders.
    if (fs::exists(wrapper, ec)) return nativeOr(wrapper);
  }
  if (auto known = findInKnownDirs("codex", env)) return nativeOr(*known);
  return "codex";
}

std::string findClaude(const ToolEnv& env) {
  if (auto known = findInKnownDirs("claude", env)) return known->string();
  return "claude";
}

std::optional<std::string> resolveProgram(const std::string& program, const std::optional<std::string>& pathVar) {
  if (program.find('/') != std::string::npos) return program;
  if (!pathVar) return std::nullopt;
  std::string_view rest = *pathVar;
  while (true) {
    const auto colon = rest.find(':');
    // Without a colon the position is npos, and substr then takes all that is left, so the last
    // entry is tried before the loop ends.
    const auto entry = rest.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      const auto candidate = fs::path(entry) / program;
      if (isExecutableFile(candidate)) return candidate.string();
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace tavik::ask_cli
