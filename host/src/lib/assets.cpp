/*
 * A request path is resolved to a table entry, the entry's bytes are decompressed in memory, and
 * the result leaves as a response with content type and policy header. Nothing is cached: each
 * served request decompresses its asset anew. The table refers to the entries without copying
 * them.
 */
#include "lib/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace tavik {

AssetTable::AssetTable(std::span<const AssetEntry> entries) {
  // The map holds views of the keys and pointers to the entries, so the span's storage must
  // outlive the table. emplace keeps the first entry when a key occurs twice.
  for (const AssetEntry& entry : entries) byKey_.emplace(entry.key, &entry);
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto found = byKey_.find(key);
  return found == byKey_.end() ? nullptr : found->second;
}

// The path (without its query, decoded, without a trailing "/"; empty for the start page), then the path with ".html",
// then with "/index.html", finally the start page: the page has no routes, so any unknown path
// inside the origin gets the start page.
const AssetEntry* AssetTable::resolve(std::string_view requestPath) const {
  // Without a "?" find gives npos and substr takes the whole path. The query is cut before
  // decoding, so an encoded %3F stays part of the path. "/docs/?a=1" becomes "/docs/", then
  // "/docs" after the loop below.
  std::string path = percentDecode(requestPath.substr(0, requestPath.find('?')));
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return find("/index.html");
  if (path.front() != '/') path.insert(path.begin(), '/');
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* entry = find(candidate)) return entry;
  }
  // Reached only when the table has no "/index.html", since that is the last candidate.
  return nullptr;
}

std::string contentTypeFor(std::string_view key) {
  static const std::array<std::pair<std::string_view, std::string_view>, 14> types{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".webp", "image/webp"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".json", "application/json"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain"},
      {".webmanifest", "application/manifest+json"},
      {".onnx", "application/octet-stream"},
  }};
  for (const auto& [extension, type] : types) {
    // The comparison is case-sensitive and includes the dot, so "a.mjs" does not match ".js", and
    // "a.JS" gets the fallback type.
    if (key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

std::string decompressBrotli(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) throw std::runtime_error("brotli decoder could not be created");
  std::string plain;
  std::array<std::uint8_t, std::size_t{64} * 1024> buffer;
  std::size_t availableIn = size;
  const std::uint8_t* nextIn = data;
  for (;;) {
    // The output window starts afresh each round, while nextIn and availableIn keep the position
    // the decoder has reached in the input.
    std::size_t availableOut = buffer.size();
    std::uint8_t* nextOut = buffer.data();
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    // Appended before the result is examined, because the last successful call may deliver bytes
    // too. With 65536 bytes of buffer and 65000 left over, 536 are taken.
    plain.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - availableOut);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return plain;
    // All input was offered from the start, so asking for more means the stream ended early. The
    // one result not handled here, more output needed, goes round the loop again.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) throw std::runtime_error("brotli stream is truncated");
    if (result == BROTLI_DECODER_RESULT_ERROR) {
      throw std::runtime_error(std::string("brotli stream is corrupt: ") +
                               BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
    }
  }
}

std::string percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The bound requires both digits to exist, so a trailing "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      // For "%E5" this is 14 * 16 + 5 = 229. The skip that follows keeps decoding to a single
      // pass: "%2541" yields "%41", not "A".
      decoded.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      decoded.push_back(text[i]);
    }
  }
  return decoded;
}

void attachPolicy(platform::PageResponse& response, const std::string& policy) {
  // Prefix tests, so a type with a parameter such as "text/html; charset=utf-8" matches as well.
  if (response.contentType.starts_with("text/html") || response.contentType.starts_with("text/javascript")) {
    response.headers.emplace_back("Content-Security-Policy", policy);
  }
}

platform::PageResponse serveAsset(const AssetTable& table, std::string_view requestPath, const std::string& policy) {
  const AssetEntry* entry = table.resolve(requestPath);
  if (!entry) return {.status = 404, .contentType = "text/plain", .body = "not found", .headers = {}};
  // The type comes from the key that was found, not from the request: an unknown path answered by
  // the start page is sent as text/html.
  platform::PageResponse response{.status = 200, .contentType = contentTypeFor(entry->key), .body = {}, .headers = {}};
  try {
    response.body = decompressBrotli(entry->data, entry->size);
  } catch (const std::runtime_error& error) {
    return {.status = 500, .contentType = "text/plain", .body = error.what(), .headers = {}};
  }
  attachPolicy(response, policy);
  return response;
}

}  // namespace tavik
