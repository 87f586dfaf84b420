#pragma once
// File-system operations on paths that have already passed the scope. Every failure is a
// CommandError of the form "{step} {path} failed: {cause}".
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
// Creates the file or replaces its content.
void writeFile(const std::string& path, std::string_view bytes);
void removePath(const std::string& path, bool recursive);
// Replaces an existing target.
void renamePath(const std::string& from, const std::string& to);
void copyFile(const std::string& from, const std::string& to);

}  // namespace tavik::services
