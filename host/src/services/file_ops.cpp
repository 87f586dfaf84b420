/*
 * Wraps POSIX calls and std::filesystem so that failures leave as one kind of CommandError.
 * Content is read and written through descriptors, which lets writes be flushed and closing be
 * checked; the other operations use the error_code overloads and turn the code into an exception
 * themselves. The helpers at the top build the message, own the descriptor and flush a folder's
 * entries, and the public functions are short sequences over them.
 */
#include "services/file_ops.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lib/utf8.hpp"

namespace fs = std::filesystem;

namespace tavik::services {
namespace {

CommandError failure(std::string_view step, const std::string& path, const std::string& cause) {
  // An error's text ends at its first NUL, so a NUL in the path is shown as U+FFFD like other
  // unreadable bytes.
  std::string shown = toValidUtf8(path);
  // The replacement holds no NUL itself, so each pass removes one and the loop ends.
  for (size_t at; (at = shown.find('\0')) != std::string::npos;) shown.replace(at, 1, "\uFFFD");
  return CommandError(std::string(step) + " " + shown + " failed: " + cause);
}

CommandError failure(std::string_view step, const std::string& path, const std::error_code& error) {
  return failure(step, path, error.message());
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closing can report a deferred write error, so writers close explicitly and check.
  int release() {
    const int result = ::close(fd_);
    // Cleared even when close failed, so the destructor does not close the number again after it
    // may have been given to another file.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Call this directly after the failing system call, since any later call may overwrite errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

// The system reads a path up to its first NUL, so a name holding one would land in another file.
int openPath(std::string_view step, const std::string& path, int flags) {
  if (path.find('\0') != std::string::npos)
    throw failure(step, path, std::make_error_code(std::errc::invalid_argument));
  // The mode matters only when O_CREAT makes a new file, and the process's umask narrows it: 0666
  // under a umask of 022 gives 0644.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) throw failure(step, path, lastError());
  return fd;
}

// A bare name such as "a.txt" has an empty parent, which open would reject, so it becomes ".";
// "/d/a.txt" gives "/d".
std::string folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

void flushFolder(const std::string& folder, const std::string& shownPath, const FlushToDevice& flush) {
  FileDescriptor fd(openPath("rename", folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (flush(fd.get()) != 0) throw failure("rename", shownPath, lastError());
}

}  // namespace

bool pathExists(const std::string& path) {
  std::error_code error;
  const auto status = fs::status(path, error);
  // A missing entry, or a path that runs through a plain file, simply does not exist. Other
  // errors, such as a folder that may not be searched, throw, because false would claim something
  // that is not known. Links are followed, so one with a missing target counts as absent.
  if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
    throw failure("exists", path, error);
  }
  return fs::exists(status);
}

void makeFolder(const std::string& path, bool recursive) {
  std::error_code error;
  if (recursive) {
    fs::create_directories(path, error);
  } else if (!fs::create_directory(path, error) && !error) {
    // create_directory answers false without an error when the folder is already there. Only the
    // non-recursive form treats that as a failure.
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) throw failure("mkdir", path, error);
}

Json listFolder(const std::string& path) {
  std::error_code error;
  fs::directory_iterator it(path, error);
  Json entries = Json::array();
  // A failed increment sets `error` and ends the loop, so a listing cut short is thrown away below
  // rather than returned as complete.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;  // an entry that vanished or cannot be inspected counts as neither kind
    entries.push_back({{"name", toValidUtf8(it->path().filename().native())},
                       {"isFile", it->is_regular_file(ignored)},
                       {"isDirectory", it->is_directory(ignored)},
                       {"isSymlink", it->is_symlink(ignored)}});
  }
  if (error) throw failure("read dir", path, error);
  return entries;
}

std::string readFile(const std::string& path) {
  FileDescriptor fd(openPath("read", path, O_RDONLY | O_CLOEXEC));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failure("read", path, lastError());
    // Zero bytes mean the end of the file. A short read does not, so the loop carries on until
    // then.
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

std::string readTextFile(const std::string& path) {
  std::string text = readFile(path);
  if (!isValidUtf8(text)) throw failure("read", path, "stream did not contain valid UTF-8");
  return text;
}

int flushWithFsync(int fd) { return ::fsync(fd); }

void writeFile(const std::string& path, std::string_view bytes, const FlushToDevice& flush) {
  FileDescriptor fd(openPath("write", path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC));
  // write may take only part of the data; the view shrinks by what was taken, so 10 bytes with 4
  // written leave 6 for the next pass.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw failure("write", path, lastError());
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (flush(fd.get()) != 0) throw failure("write", path, lastError());
  if (fd.release() != 0) throw failure("write", path, lastError());
}

void removePath(const std::string& path, bool recursive) {
  std::error_code error;
  // remove_all answers a count and remove a bool; both are reduced to whether anything went.
  // Nothing removed without an error means the path was missing, which is reported as a failure.
  const bool removed = recursive ? fs::remove_all(path, error) > 0 : fs::remove(path, error);
  if (!error && !removed) error = std::make_error_code(std::errc::no_such_file_or_directory);
  if (error) throw failure("remove", path, error);
}

void renamePath(const std::string& from, const std::string& to, const FlushToDevice& flush) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) throw failure("rename", from + " to " + to, error);
  // The rename lives in the folders' entries: until they reach the device, a power cut can undo it.
  const std::string toFolder = folderOf(to);
  flushFolder(toFolder, from + " to " + to, flush);
  // A move between folders changes the entries of both, so both are flushed; within one folder a
  // single flush covers it.
  if (const std::string fromFolder = folderOf(from); fromFolder != toFolder)
    flushFolder(fromFolder, from + " to " + to, flush);
}

void copyFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) throw failure("copy", from + " to " + to, error);
}

}  // namespace tavik::services
