#pragma once
// Which absolute paths the page may touch through the file-system service.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::services {

// The elements of an absolute path after lexical normalisation ("." and empty elements dropped),
// or nothing when the path is relative, holds a ".." element or a NUL byte. ".." is refused rather
// than resolved because the scope is checked lexically and must not be walked out of.
std::optional<std::vector<std::string>> splitAbsolutePath(std::string_view path);
std::string joinElements(const std::vector<std::string>& elements);

// A pattern over path elements: each element is a literal name or "**" (any number of whole
// elements, none included). Folders are taken in as literal elements, so characters such as "*",
// "?" or "[" in a user's home path never act as wildcards.
class PathPattern {
 public:
  static std::optional<PathPattern> folder(std::string_view absoluteFolder);  // nothing when unusable
  static PathPattern anywhereNamed(std::string_view name);                    // **/name
  PathPattern withEverythingBeneath() const;                                  // pattern/**

  bool matches(const std::vector<std::string>& elements) const;
  // Whether the pattern matches something at or beneath the path: the path itself or a path that
  // continues it.
  bool matchesAtOrBeneath(const std::vector<std::string>& elements) const;

 private:
  std::vector<std::optional<std::string>> elements_;  // nullopt stands for "**"
};

// The application's per-user folders that the scope admits, and the web view's own folders beneath
// them that it refuses.
struct ScopeFolders {
  std::string config;
  std::string data;
  std::string localData;
  std::string cache;
  std::string log;
  std::vector<std::string> webViewData;
};

class PathScope {
 public:
  PathScope(std::vector<PathPattern> allow, std::vector<PathPattern> deny);
  // Each folder and everything beneath it, every folder named "vellora" and everything beneath it;
  // the web view's folders refused.
  static PathScope forApp(const ScopeFolders& folders);

  // The normalised path when it matches an allow pattern and no deny pattern; throws CommandError.
  std::string admit(std::string_view path) const;
  // As admit, for operations that take a folder's contents along (recursive remove, rename): also
  // refused when something denied lies beneath the path, which the operation would reach.
  std::string admitWithContents(std::string_view path) const;

 private:
  std::string check(std::string_view path, bool withContents) const;

  std::vector<PathPattern> allow_;
  std::vector<PathPattern> deny_;
};

}  // namespace tavik::services
