#pragma once
// The desktop's file and folder choosers.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host_platform.hpp"

namespace tavik::platform {

struct FileTypeFilter {
  std::string name;                     // the label the chooser shows
  std::vector<std::string> extensions;  // without the leading dot
};

// The user chose an entry that is no file-system path (for instance a remote location).
struct NotAPathError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Each call shows a chooser and waits until the user answers it: the chosen path, or nothing when
// cancelled. Call from a worker thread, never from the main thread (the chooser lives there).
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<std::string> saveFile(const std::string& defaultName,
                                              const std::vector<FileTypeFilter>& filters) = 0;
  virtual std::optional<std::string> openFile(const std::string& title, const std::vector<FileTypeFilter>& filters) = 0;
  virtual std::optional<std::string> pickFolder(const std::string& title) = 0;
  // The event loop has ended: calls still waiting answer as cancelled.
  virtual void stop() = 0;
};

// The desktop's own choosers, from the platform back end, each modal to the window `parent` answers
// as it opens (on the main thread); without one a chooser stands alone.
std::unique_ptr<FileDialogs> createNativeFileDialogs(std::function<Window*()> parent);

}  // namespace tavik::platform
