#pragma once
// File-system operations on paths that have already passed the scope. Every failure is a
// CommandError of the form "{step} {path} failed: {cause}".
#include <functional>
#include <string>
#include <string_view>

#include "lib/command.hpp"

namespace tavik::services {

bool pathExists(const std::string& path);
void makeFolder(const std::string& path, bool recursive);
// [{name, isFile, isDirectory, isSymlink}]; names that are not UTF-8 are shown with U+FFFD.
Json listFolder(const std::string& path);
std::string readFile(const std::string& path);
// Refuses a file that is not valid UTF-8 rather than decoding it lossily.
std::string readTextFile(const std::string& path);
// Brings what was written through a descriptor (a file's data, or a folder's entries) to the storage
// device; answers 0, or -1 with errno set, as fsync does. Tests pass their own to watch and fail it.
using FlushToDevice = std::function<int(int fd)>;
int flushWithFsync(int fd);

// Creates the file or replaces its content; returns once the content is on the device, so a rename
// that follows can never put an empty or partial file in place of the old one.
void writeFile(const std::string& path, std::string_view bytes, const FlushToDevice& flush = flushWithFsync);
void removePath(const std::string& path, bool recursive);
// Replaces an existing target; returns once the folders' new entries are on the device.
void renamePath(const std::string& from, const std::string& to, const FlushToDevice& flush = flushWithFsync);
void copyFile(const std::string& from, const std::string& to);

}  // namespace tavik::services
