#pragma once
// The content security policy sent with every HTML and script answer of the app's scheme.
#include <string>
#include <vector>

namespace tavik {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};
using Policy = std::vector<Directive>;

// Every released build.
Policy productionPolicy();
// Only with the development server: its websocket and the inline scripts of its hot reload.
Policy developmentPolicy();

// The header text. `scriptHashes` ("sha256-<base64>") are appended to script-src after its
// configured sources, each single-quoted.
std::string policyHeader(const Policy& policy, const std::vector<std::string>& scriptHashes = {});

}  // namespace tavik
