#pragma once
// The page's files, compiled into the executable brotli-compressed, and how a request is answered
// from them. Nothing is ever read from disk: a path outside the table answers the start page.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/host_platform.hpp"

namespace tavik {

struct AssetEntry {
  const char* key;  // "/index.html", "/assets/index-3f2a.js"
  const unsigned char* data;
  std::size_t size;
};

// Every file of the page's production build (empty when the host was built without one).
std::span<const AssetEntry> embeddedAssets();

class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries);
  const AssetEntry* find(std::string_view key) const;
  // The key that answers a request path (see the lookup order in assets.cpp), or nullptr.
  const AssetEntry* resolve(std::string_view requestPath) const;

 private:
  std::unordered_map<std::string_view, const AssetEntry*> byKey_;
};

std::string contentTypeFor(std::string_view key);
// Plain brotli (RFC 7932); throws std::runtime_error when the stream is corrupt.
std::string decompressBrotli(const unsigned char* data, std::size_t size);
// "%E5%8D%A1" -> "卡"; a malformed escape is kept as written.
std::string percentDecode(std::string_view text);

// HTML and script answers carry the content security policy: a worker takes its policy from its own
// script's answer, not from the page, so without it a worker could connect anywhere. Other assets go
// without it.
void attachPolicy(platform::PageResponse& response, const std::string& policy);

// The answer to a request path: the asset with its content type, the policy header on HTML and scripts, or
// 404 when not even the start page exists.
platform::PageResponse serveAsset(const AssetTable& table, std::string_view requestPath, const std::string& policy);

}  // namespace tavik
