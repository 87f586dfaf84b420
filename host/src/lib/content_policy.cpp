/*
 * Builds the policy as a list of directives and flattens it into header text. The development
 * policy is derived from the production one, so most changes there carry over.
 */
#include "lib/content_policy.hpp"

namespace tavik {
namespace {

constexpr const char* kModelHub = "https://huggingface.co";
constexpr const char* kModelHubHosts = "https://*.huggingface.co";
constexpr const char* kModelHubCdn = "https://*.hf.co";
constexpr const char* kFontStyles = "https://fonts.googleapis.com";
constexpr const char* kFontFiles = "https://fonts.gstatic.com";
constexpr const char* kIpcOrigin = "http://ipc.localhost";
constexpr const char* kAssetOrigin = "http://asset.localhost";
constexpr const char* kDevServerSocket = "ws://localhost:5173";

}  // namespace

Policy productionPolicy() {
  return {
      {"base-uri", {"'none'"}},
      {"connect-src", {"'self'", "ipc:", kIpcOrigin, kModelHub, kModelHubHosts, kModelHubCdn, kFontStyles, kFontFiles}},
      {"default-src", {"'self'"}},
      {"font-src", {"'self'", kFontFiles}},
      {"img-src", {"'self'", "data:", "blob:", "asset:", kAssetOrigin}},
      {"object-src", {"'none'"}},
      // The inference runtime of semantic search compiles WebAssembly and imports its loader from a blob.
      {"script-src", {"'self'", "'wasm-unsafe-eval'", "blob:"}},
      {"style-src", {"'self'", "'unsafe-inline'", kFontStyles}},
      {"worker-src", {"'self'", "blob:"}},
  };
}

Policy developmentPolicy() {
  Policy policy = productionPolicy();
  for (Directive& directive : policy) {
    if (directive.name == "connect-src") {
      // Position 3 lies after 'self', ipc: and the IPC origin, so the production list must keep at
      // least three sources here.
      directive.sources.insert(directive.sources.begin() + 3, kDevServerSocket);
    } else if (directive.name == "script-src") {
      // Replaces the whole list, so a source added to the production script-src must be added here
      // too.
      directive.sources = {"'self'", "'unsafe-inline'", "'wasm-unsafe-eval'", "blob:"};
    }
  }
  return policy;
}

std::string policyHeader(const Policy& policy, const std::vector<std::string>& scriptHashes) {
  std::string header;
  for (const Directive& directive : policy) {
    // Separates directives without a leading or trailing "; ", as in "base-uri 'none'; connect-src
    // 'self' ...".
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const std::string& source : directive.sources) header += " " + source;
    if (directive.name == "script-src") {
      // Browsers ignore 'unsafe-inline' once a hash is present, so hashes passed with the
      // development policy would switch its inline scripts off.
      for (const std::string& hash : scriptHashes) header += " '" + hash + "'";
    }
  }
  return header;
}

}  // namespace tavik
