/*
 * Decides from the text of a path alone, without reading the disk, whether it is admitted. The
 * path is split into elements, these are matched against the allow and deny patterns, and the same
 * elements joined again are the answer, so a caller that uses the answer uses exactly what was
 * checked. Matching goes through the pattern one element at a time and keeps the set of path
 * prefixes consumed so far, which handles "**" without backtracking.
 */
#include "services/path_scope.hpp"

#include <algorithm>

#include "lib/command.hpp"

namespace tavik::services {

std::optional<std::vector<std::string>> splitAbsolutePath(std::string_view path) {
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> elements;
  size_t start = 0;
  // After a trailing slash start equals the size and yields one last empty element, which is
  // dropped: "/a//./b/" gives a and b.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view element = path.substr(start, end - start);
    if (element == "..") return std::nullopt;
    if (!element.empty() && element != ".") elements.emplace_back(element);
    start = end + 1;
  }
  return elements;
}

std::string joinElements(const std::vector<std::string>& elements) {
  if (elements.empty()) return "/";
  std::string path;
  for (const auto& element : elements) path += "/" + element;
  return path;
}

std::optional<PathPattern> PathPattern::folder(std::string_view absoluteFolder) {
  auto elements = splitAbsolutePath(absoluteFolder);
  if (!elements) return std::nullopt;
  PathPattern pattern;
  pattern.elements_.assign(elements->begin(), elements->end());
  return pattern;
}

PathPattern PathPattern::anywhereNamed(std::string_view name) {
  PathPattern pattern;
  pattern.elements_ = {std::nullopt, std::string(name)};
  return pattern;
}

PathPattern PathPattern::withEverythingBeneath() const {
  PathPattern pattern = *this;
  pattern.elements_.push_back(std::nullopt);
  return pattern;
}

namespace {

// Given which path prefixes a pattern prefix can consume exactly (reachable[j]: the first j path
// elements), the same for that pattern prefix followed by `element`.
std::vector<bool> consume(const std::vector<bool>& reachable, const std::optional<std::string>& element,
                          const std::vector<std::string>& path) {
  std::vector<bool> next(path.size() + 1, false);
  for (size_t j = 0; j <= path.size(); ++j) {
    if (!element) {
      next[j] = reachable[j] || (j > 0 && next[j - 1]);
    } else if (j > 0) {
      next[j] = reachable[j - 1] && path[j - 1] == *element;
    }
  }
  return next;
}

std::vector<bool> start(const std::vector<std::string>& path) {
  std::vector<bool> reachable(path.size() + 1, false);
  reachable[0] = true;
  return reachable;
}

}  // namespace

bool PathPattern::matches(const std::vector<std::string>& path) const {
  std::vector<bool> reachable = start(path);
  for (const auto& element : elements_) reachable = consume(reachable, element, path);
  return reachable[path.size()];
}

bool PathPattern::matchesAtOrBeneath(const std::vector<std::string>& path) const {
  // Once some pattern prefix consumes the whole path, the rest of the pattern matches a
  // continuation of it: its names appended, its "**" taken as nothing.
  std::vector<bool> reachable = start(path);
  // True here only for the root, which has no elements: whatever a pattern matches is at or
  // beneath it.
  if (reachable[path.size()]) return true;
  for (const auto& element : elements_) {
    reachable = consume(reachable, element, path);
    if (reachable[path.size()]) return true;
  }
  return false;
}

PathScope::PathScope(std::vector<PathPattern> allow, std::vector<PathPattern> deny)
    : allow_(std::move(allow)), deny_(std::move(deny)) {}

PathScope PathScope::forApp(const ScopeFolders& folders) {
  std::vector<PathPattern> allow;
  std::vector<PathPattern> beneath;
  for (const auto* folder : {&folders.config, &folders.data, &folders.localData, &folders.cache, &folders.log}) {
    // An unusable folder (relative, or with "..") admits nothing rather than something unexpected.
    if (auto pattern = PathPattern::folder(*folder)) {
      allow.push_back(*pattern);
      beneath.push_back(pattern->withEverythingBeneath());
    }
  }
  allow.insert(allow.end(), beneath.begin(), beneath.end());
  const auto dataFolder = PathPattern::anywhereNamed("vellora");
  allow.push_back(dataFolder);
  allow.push_back(dataFolder.withEverythingBeneath());

  std::vector<PathPattern> deny;
  for (const auto& folder : folders.webViewData) {
    // "**" may stand for no element, so this one pattern refuses the folder itself as well as its
    // contents.
    if (auto pattern = PathPattern::folder(folder)) deny.push_back(pattern->withEverythingBeneath());
  }
  return PathScope(std::move(allow), std::move(deny));
}

std::string PathScope::admit(std::string_view path) const { return check(path, false); }

std::string PathScope::admitWithContents(std::string_view path) const { return check(path, true); }

std::string PathScope::check(std::string_view path, bool withContents) const {
  const auto elements = splitAbsolutePath(path);
  auto allows = [&](const PathPattern& pattern) { return pattern.matches(*elements); };
  auto denies = [&](const PathPattern& pattern) {
    return withContents ? pattern.matchesAtOrBeneath(*elements) : pattern.matches(*elements);
  };
  // The test for no elements must stay first, since both lambdas dereference them. A deny match
  // wins over any number of allow matches.
  if (!elements || !std::any_of(allow_.begin(), allow_.end(), allows) ||
      std::any_of(deny_.begin(), deny_.end(), denies)) {
    throw CommandError("不允許存取這個路徑: " + std::string(path));
  }
  return joinElements(*elements);
}

}  // namespace tavik::services
