/*
 * Checks a name's characters first, then its lowercased stem against device names.
 */
#include "services/file_name_rule.hpp"

#include <array>
#include <string>

namespace tavik::services {

bool isAllowedExportName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string_view::npos) return false;

  // The stem ends at the first dot: "NUL.tar.gz" gives "nul" and is refused, "console.txt" gives
  // "console" and passes.
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
  for (auto device : kDevices) {
    if (stem == device) return false;
  }
  // "com1" to "com9" are refused; "com0" and "com10" pass.
  const bool numbered =
      stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9';
  return !numbered;
}

}  // namespace tavik::services
