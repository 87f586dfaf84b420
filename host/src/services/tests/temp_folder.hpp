/*
 * Ties a directory under the system's temporary path to the lifetime of one object, with helpers
 * that take names relative to it.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tavik::services {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavik-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  // A copy would delete the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() { std::filesystem::remove_all(path_); }

  std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }
  std::string str() const { return path_.string(); }

  void write(const std::string& relative, const std::string& bytes) const {
    // Lets tests write nested names such as a/b.txt without preparing a first.
    std::filesystem::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    // A file that can't be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tavik::services
