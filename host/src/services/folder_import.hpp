#pragma once
// Import of a whole folder the user picks: the folder is walked once when picked, and afterwards
// only the files of that walk can be read, read-only, until the page lets the folder go or picks
// another one. Nothing else of the disk opens up through it, and the file-system scope stays as it is.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lib/command.hpp"
#include "services/dialog_commands.hpp"

namespace tavik::services {

struct ImportLimits {
  std::size_t maxFiles = 20'000;
  std::uint64_t maxFileBytes = 8u << 20;
  std::uint64_t maxTotalBytes = 100u << 20;
  // Entries of every kind looked at: a folder picked by mistake (a whole home) ends the walk early.
  std::size_t maxEntries = 200'000;
};

struct ListedFile {
  std::string path;      // shown to the user: the picked folder's name first, "/" between, valid UTF-8
  std::string realPath;  // where it is read from: inside the picked folder, no link on the way
  std::uint64_t size = 0;
};

// A file or folder left out, with the reason in the user's words. `files` counts the files it
// stands for when one record sums up many.
struct SkippedEntry {
  std::string path;
  std::string reason;
  std::uint64_t files = 1;
};

struct FolderListing {
  std::string realRoot;
  std::vector<ListedFile> files;
  std::vector<SkippedEntry> skipped;
};

// The files beneath the folder whose names end in one of the extensions (any letter case), each
// folder's files in name order before its sub-folders. Links are not followed (each one is said
// in the skipped entries), so no loop can hold the walk. Throws CommandError when the folder
// itself cannot be read.
FolderListing listFolderToImport(const std::string& folder, const std::vector<std::string>& extensions,
                                 const ImportLimits& limits);

// One listed file's bytes, or the reason it could not be read.
struct ReadOutcome {
  std::optional<std::string> bytes;
  std::string reason;
};
ReadOutcome readListedFile(const FolderListing& listing, const ListedFile& file, const ImportLimits& limits);

class FolderImport {
 public:
  FolderImport(std::shared_ptr<DialogCommands> dialogs, ImportLimits limits = {});

  // Null when cancelled; else {grant, folder, files: [{path, size}], skipped: [{path, reason, files}]}.
  Json pick(const std::string& title, const std::vector<std::string>& extensions);
  // The listed files from `from` on, at most `count` and about one batch of bytes: each
  // {"b64": bytes} or {"reason": text}. An empty list past the end.
  Json read(std::uint64_t grant, std::uint64_t from, std::uint64_t count) const;
  void release(std::uint64_t grant);

 private:
  std::shared_ptr<const FolderListing> granted(std::uint64_t grant) const;

  std::shared_ptr<DialogCommands> dialogs_;
  ImportLimits limits_;
  mutable std::mutex mutex_;
  std::uint64_t grant_ = 0;
  std::shared_ptr<const FolderListing> listing_;
};

}  // namespace tavik::services
