/*
 * Lets the user pick a folder, lists the files with wanted extensions, and reads them in batches.
 * A pick walks the tree once and keeps the result as an immutable listing under a new grant
 * number; reads name that grant and a position in the listing. Since the disk can change between
 * the two, each file is checked again when it is opened. What cannot be imported is reported with
 * a reason instead of failing the whole import.
 */
#include "services/folder_import.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "lib/utf8.hpp"
#include "services/base64.hpp"

namespace tavik::services {
namespace {

constexpr std::uint64_t kBatchBytes = 8u << 20;

// Whole mebibytes, rounded down: 1572864 bytes are shown as "1 MB".
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

std::string readFailure(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "檔案不見了(可能已被移走或刪除),已略過";
    case EACCES:
    case EPERM: return "沒有讀取權限,已略過";
    case ELOOP: return "連結繞成迴圈,已略過";
    default: {
      // Gives the symbolic name, such as "EIO", or null for a number the C library does not know,
      // which is then shown as digits.
      const char* name = strerrorname_np(error);
      return std::string("讀取失敗(") + (name != nullptr ? name : std::to_string(error)) + "),已略過";
    }
  }
}

bool hasExtension(std::string_view name, const std::vector<std::string>& extensions) {
  return std::any_of(extensions.begin(), extensions.end(), [&](const std::string& extension) {
    // The name needs at least one character before the dot: with the extension "png", "a.png"
    // matches but ".png" does not. Extensions are expected without their dot.
    if (name.size() <= extension.size() + 1) return false;
    const std::string_view tail = name.substr(name.size() - extension.size() - 1);
    return tail[0] == '.' && std::equal(extension.begin(), extension.end(), tail.begin() + 1, [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

bool isInside(const std::string& path, const std::string& root) {
  // A bare prefix is not enough: with the root "/a/b", "/a/b/c" is inside and "/a/bc" is not. The
  // root "/" already ends in its slash, so everything below it matches.
  return path == root || (path.starts_with(root) && (root.ends_with('/') || path[root.size()] == '/'));
}

std::optional<std::string> realPathOf(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string folderName(const std::string& realRoot) {
  const auto slash = realRoot.find_last_of('/');
  // For "/" nothing follows the slash, so the name is empty and "/" is shown instead.
  const std::string name = realRoot.substr(slash + 1);
  return name.empty() ? "/" : toValidUtf8(name);
}

// One walk over one folder. It keeps references to the extensions and limits, which must outlive
// it, and run moves the listing out, so an instance serves for a single run.
class Walk {
 public:
  Walk(const std::vector<std::string>& extensions, const ImportLimits& limits)
      : extensions_(extensions), limits_(limits) {}

  FolderListing run(const std::string& folder) {
    const auto root = realPathOf(folder);
    struct stat status {};
    if (!root || ::stat(root->c_str(), &status) != 0) throw CommandError("讀不到這個資料夾: " + toValidUtf8(folder));
    if (!S_ISDIR(status.st_mode)) throw CommandError("這不是資料夾: " + toValidUtf8(folder));
    listing_.realRoot = *root;
    // The root counts as visited from the start, so a mount below it that leads back to it is not
    // entered.
    visited_.insert({status.st_dev, status.st_ino});
    const std::string name = folderName(*root);
    std::vector<std::pair<std::string, std::string>> pending{{*root, name}};  // real path, shown path
    while (!pending.empty() && !stopped_) {
      auto [real, shown] = std::move(pending.back());
      pending.pop_back();
      auto sub = readFolder(real, shown);
      // Sub-folders go onto the stack in reverse, so the first name is popped first: for "a" and
      // "b", everything under "a" is walked before "b". An explicit stack also keeps deep trees
      // off the call stack.
      pending.insert(pending.end(), std::make_move_iterator(sub.rbegin()), std::make_move_iterator(sub.rend()));
    }
    // How many files were left out is unknown here, so the count is 0, unlike the next message,
    // which knows its number.
    if (stopped_) skip(name, "資料夾裡的項目超過 " + std::to_string(limits_.maxEntries) + " 個,其餘的沒有讀取", 0);
    if (overCap_ > 0)
      skip(name,
           "超過一次匯入 " + std::to_string(limits_.maxFiles) + " 個檔案的上限,另外 " + std::to_string(overCap_) +
               " 個檔案沒有讀取",
           overCap_);
    return std::move(listing_);
  }

 private:
  void skip(std::string path, std::string reason, std::uint64_t files = 1) {
    listing_.skipped.push_back({std::move(path), std::move(reason), files});
  }

  // The folder's wanted files go into the listing; its sub-folders come back, in name order.
  std::vector<std::pair<std::string, std::string>> readFolder(const std::string& real, const std::string& shown) {
    std::vector<std::string> names;
    // All names are collected before any is looked at, so only one folder is open at a time
    // however deep the tree. readdir promises no order; the sort makes the listing repeatable.
    if (DIR* folder = ::opendir(real.c_str())) {
      while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(folder);
    } else {
      skip(shown, errno == ENOENT ? "資料夾不見了(可能已被移走或刪除),已略過" : "讀不到這個資料夾,已略過");
      return {};
    }
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, std::string>> folders;
    for (const auto& name : names) {
      // Counts every entry of the whole walk, wanted or not. With a limit of 3 the fourth entry
      // stops it: files listed so far stay, and the folders still pending are not entered.
      if (++entries_ > limits_.maxEntries) {
        stopped_ = true;
        break;
      }
      std::string path = real;
      path.append("/").append(name);
      std::string shownPath = shown;
      shownPath.append("/").append(toValidUtf8(name));
      if (auto sub = look(real, path, shownPath, hasExtension(name, extensions_))) folders.push_back(std::move(*sub));
    }
    return folders;
  }

  // Links are never followed: one out of the folder would open what was not picked, and one inside
  // it leads to what the walk reaches by its own path anyway. Each is said, unless it is a link to
  // a file of no interest.
  void lookAtLink(const std::string& folder, const std::string& path, const std::string& shown, bool wanted) {
    // realpath leaves its reason in errno, which is read before any other call can change it. A
    // loop is reported even for an unwanted name, a missing target only for a wanted one.
    const auto target = realPathOf(path);
    if (!target) {
      if (errno == ELOOP)
        skip(shown, "連結繞成迴圈,已略過");
      else if (wanted)
        skip(shown, "連結指向的檔案不存在,已略過");
      return;
    }
    struct stat status {};
    const bool isFolder = ::stat(target->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (!wanted && !isFolder) return;
    // The order of the cases decides the reason given. For a link in "/r/a", a target "/r"
    // contains the link's own folder and is called a loop, while "/r/b" is an ordinary folder
    // link. Targets outside the root are sorted out first.
    if (!isInside(*target, listing_.realRoot))
      skip(shown, "連結指向所選資料夾以外的地方,已略過");
    else if (isFolder && isInside(folder, *target))
      skip(shown, "連結繞回上層資料夾,已略過");
    else if (isFolder)
      skip(shown, "是資料夾連結,已略過(連到的資料夾照常匯入)");
    else
      skip(shown, "是連結,已略過");
  }

  // A folder to enter, or nothing once the entry is listed, skipped or of no interest.
  std::optional<std::pair<std::string, std::string>> look(const std::string& folder, const std::string& path,
                                                          const std::string& shown, bool wanted) {
    // lstat describes the entry itself, so a link is seen as a link here and not as what it points
    // to.
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (wanted) skip(shown, readFailure(errno));
      return std::nullopt;
    }
    if (S_ISLNK(status.st_mode)) {
      lookAtLink(folder, path, shown, wanted);
      return std::nullopt;
    }
    if (S_ISDIR(status.st_mode)) {
      // Only a mount inside the folder can show a folder twice; entering it once ends any loop.
      if (visited_.insert({status.st_dev, status.st_ino}).second) return std::make_pair(path, shown);
      skip(shown, "這個資料夾已經讀過,已略過");
      return std::nullopt;
    }
    // Folders were handled above whatever their name; the extension matters only from here on.
    if (!wanted) return std::nullopt;
    if (!S_ISREG(status.st_mode)) {
      skip(shown, "不是一般檔案,已略過");
    } else if (listing_.files.size() >= limits_.maxFiles) {
      // Counted rather than listed one by one, and tested before the sizes, so a file beyond the
      // cap adds to this number even if it is also too large.
      ++overCap_;
    } else if (static_cast<std::uint64_t>(status.st_size) > limits_.maxFileBytes) {
      skip(shown, "檔案太大(超過 " + megabytes(limits_.maxFileBytes) + "),已略過");
    } else if (total_ + status.st_size > limits_.maxTotalBytes) {
      // Only this file is left out; a smaller one later may still fit. With a total limit of 100
      // and 90 used, a file of 20 is skipped and a following one of 10 is taken.
      skip(shown, "超過一次匯入 " + megabytes(limits_.maxTotalBytes) + " 的總量上限,已略過");
    } else {
      total_ += status.st_size;
      listing_.files.push_back({shown, path, static_cast<std::uint64_t>(status.st_size)});
    }
    return std::nullopt;
  }

  const std::vector<std::string>& extensions_;
  const ImportLimits& limits_;
  FolderListing listing_;
  std::set<std::pair<dev_t, ino_t>> visited_;
  std::size_t entries_ = 0;
  std::uint64_t total_ = 0;
  std::uint64_t overCap_ = 0;
  bool stopped_ = false;
};

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Where an open file really is, as the kernel sees it now.
std::optional<std::string> openedPath(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  // readlink does not report truncation, so a completely filled buffer is treated as unknown.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

FolderListing listFolderToImport(const std::string& folder, const std::vector<std::string>& extensions,
                                 const ImportLimits& limits) {
  return Walk(extensions, limits).run(folder);
}

ReadOutcome readListedFile(const FolderListing& listing, const ListedFile& file, const ImportLimits& limits) {
  // No link is followed: the walk resolved them, so one found now was put there since.
  const OpenFile fd(::open(file.realPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a link. O_NONBLOCK
  // keeps a pipe put in the file's place from blocking the open before the type check below can
  // refuse it.
  if (fd.get() < 0) return {std::nullopt, errno == ELOOP ? "檔案在匯入途中換成了連結,已略過" : readFailure(errno)};
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return {std::nullopt, readFailure(errno)};
  if (!S_ISREG(status.st_mode)) return {std::nullopt, "不是一般檔案,已略過"};
  // A folder on the way may have been swapped for a link since the walk.
  const auto where = openedPath(fd.get());
  // O_NOFOLLOW covers only the last part of the path, so the descriptor's real location is
  // compared with the root. Checking the open file, not its path, means a later swap cannot change
  // what is read.
  if (!where || !isInside(*where, listing.realRoot)) return {std::nullopt, "檔案已不在所選的資料夾裡,已略過"};
  const std::string tooLarge = "檔案太大(超過 " + megabytes(limits.maxFileBytes) + "),已略過";
  if (static_cast<std::uint64_t>(status.st_size) > limits.maxFileBytes) return {std::nullopt, tooLarge};
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {std::nullopt, readFailure(errno)};
    if (n == 0) return {std::move(bytes), ""};
    bytes.append(buffer, static_cast<size_t>(n));
    if (bytes.size() > limits.maxFileBytes) return {std::nullopt, tooLarge};  // it grew since
  }
}

FolderImport::FolderImport(std::shared_ptr<DialogCommands> dialogs, ImportLimits limits)
    : dialogs_(std::move(dialogs)), limits_(limits) {}

Json FolderImport::pick(const std::string& title, const std::vector<std::string>& extensions) {
  const auto folder = dialogs_->pickFolderToRead(title);
  if (!folder) return Json();
  // The walk runs without the mutex, so reads under the earlier grant can go on meanwhile. A
  // cancelled chooser has returned by now and leaves that grant in force.
  auto listing = std::make_shared<const FolderListing>(listFolderToImport(*folder, extensions, limits_));
  Json files = Json::array();
  // Only the shown path and the size go to the page; the real path stays in the listing.
  for (const auto& file : listing->files) files.push_back({{"path", file.path}, {"size", file.size}});
  Json skipped = Json::array();
  for (const auto& entry : listing->skipped)
    skipped.push_back({{"path", entry.path}, {"reason", entry.reason}, {"files", entry.files}});
  std::lock_guard lock(mutex_);
  listing_ = std::move(listing);
  // Each pick raises the number, so an older grant stops matching as soon as the new listing is in
  // place.
  return {{"grant", ++grant_},
          {"folder", folderName(listing_->realRoot)},
          {"files", std::move(files)},
          {"skipped", std::move(skipped)}};
}

std::shared_ptr<const FolderListing> FolderImport::granted(std::uint64_t grant) const {
  std::lock_guard lock(mutex_);
  if (grant != grant_ || !listing_) throw CommandError("這個資料夾已不能讀取,請重新選擇資料夾");
  // The caller shares ownership, so a batch already running keeps its listing even if a release or
  // a new pick replaces it.
  return listing_;
}

Json FolderImport::read(std::uint64_t grant, std::uint64_t from, std::uint64_t count) const {
  const auto listing = granted(grant);
  Json answers = Json::array();
  std::uint64_t bytes = 0;
  // Comparing `at - from` with `count` avoids the overflow that `from + count` could have. The
  // byte limit is tested before each file, so the last one may pass it: with files of 5 MiB, two
  // are read and the batch ends at 10 MiB. The answers can thus be fewer than `count`, and they
  // follow the listing's order.
  for (auto at = from; at < listing->files.size() && at - from < count && bytes < kBatchBytes; ++at) {
    auto outcome = readListedFile(*listing, listing->files[at], limits_);
    if (outcome.bytes) {
      bytes += outcome.bytes->size();
      answers.push_back({{"b64", encodeBase64(*outcome.bytes)}});
    } else {
      // A failed file still takes its place in the array, so answer i belongs to file from + i.
      answers.push_back({{"reason", outcome.reason}});
    }
  }
  return answers;
}

void FolderImport::release(std::uint64_t grant) {
  std::lock_guard lock(mutex_);
  // A late release of an older grant is ignored and does not drop the listing of a newer pick.
  if (grant == grant_) listing_.reset();
}

}  // namespace tavik::services
