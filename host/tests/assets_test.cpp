/*
 * Checks how embedded, Brotli-compressed assets are found and served. A fixture compresses a short
 * text for each key and builds the entry table from it, so a response body shows which asset was
 * chosen. The tests then cover the lookup of request paths, the complete response with status,
 * type, headers and body, and the helpers for content types and percent escapes.
 */
#include "lib/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik {
namespace {

std::string compress(const std::string& plain) {
  // Sized for the worst case, because the encoder writes into a fixed buffer. size goes in as the
  // capacity and comes back as the length used, to which the string is then cut.
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                                    reinterpret_cast<const uint8_t*>(plain.data()), &size,
                                    reinterpret_cast<uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A table like the generated one, with the plain text of each key as its content.
struct Fixture {
  // The entries point into keys and blobs, so neither may change once entries is filled, and a
  // copied fixture would still point into the original.
  std::vector<std::string> keys;
  std::vector<std::string> blobs;
  std::vector<AssetEntry> entries;

  explicit Fixture(std::vector<std::string> assetKeys) : keys(std::move(assetKeys)) {
    // All blobs are made before the first entry takes a pointer, since a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (const std::string& key : keys) blobs.push_back(compress("content of " + key));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      entries.push_back({keys[i].c_str(), reinterpret_cast<const unsigned char*>(blobs[i].data()), blobs[i].size()});
    }
  }
};

const Fixture site({"/index.html", "/assets/app-3f2a.js", "/docs.html", "/guide/index.html", "/ort.wasm",
                    "/cursors/move.svg", "/卡片 圖.webp"});

// The rows show what is tried besides the exact key: the path without its query or trailing slash,
// with .html added, with /index.html added, and with percent escapes decoded. Whatever still
// matches no key gets the start page, including paths with dot segments, encoded or not. Case
// counts, so APP-3F2A.JS doesn't find app-3f2a.js.
TEST(AssetTable, ResolvesRequestPathsWithTheStartPageAsLastFallback) {
  AssetTable table(site.entries);
  struct Row {
    const char* request;
    const char* key;
  };
  for (const Row& row : {
           Row{"/", "/index.html"},
           Row{"", "/index.html"},
           Row{"/index.html", "/index.html"},
           Row{"/assets/app-3f2a.js", "/assets/app-3f2a.js"},
           Row{"/assets/app-3f2a.js/", "/assets/app-3f2a.js"},
           Row{"/assets/app-3f2a.js?v=2", "/assets/app-3f2a.js"},
           Row{"/?from=link", "/index.html"},
           Row{"/docs", "/docs.html"},
           Row{"/guide", "/guide/index.html"},
           Row{"/guide/", "/guide/index.html"},
           Row{"/%E5%8D%A1%E7%89%87%20%E5%9C%96.webp", "/卡片 圖.webp"},
           Row{"/no/such/page", "/index.html"},
           Row{"/../../etc/passwd", "/index.html"},
           Row{"/%2e%2e/host/CMakeLists.txt", "/index.html"},
           Row{"/assets/APP-3F2A.JS", "/index.html"},
       }) {
    const AssetEntry* entry = table.resolve(row.request);
    ASSERT_NE(entry, nullptr) << row.request;
    EXPECT_STREQ(entry->key, row.key) << row.request;
  }
}

// Covers a table that lacks /index.html and one with no entries at all.
TEST(AssetTable, AnswersNotFoundOnlyWithoutAStartPage) {
  const Fixture noStartPage({"/assets/app.js"});
  AssetTable table(noStartPage.entries);
  EXPECT_EQ(table.resolve("/missing"), nullptr);
  EXPECT_EQ(serveAsset(table, "/missing", "policy").status, 404);
  EXPECT_EQ(serveAsset(AssetTable({}), "/", "policy").status, 404);
}

// Type and policy follow the asset that was found, not the path requested: /anything has no
// extension, yet falls back to the start page and is served as HTML with the policy.
TEST(ServeAsset, AnswersPlainBytesWithTheirTypeAndThePolicyOnlyOnHtmlAndScripts) {
  AssetTable table(site.entries);
  struct Row {
    const char* request;
    const char* type;
    const char* body;
    bool hasPolicy;
  };
  for (const Row& row : {
           Row{"/", "text/html", "content of /index.html", true},
           Row{"/anything", "text/html", "content of /index.html", true},
           Row{"/docs", "text/html", "content of /docs.html", true},
           Row{"/assets/app-3f2a.js", "text/javascript", "content of /assets/app-3f2a.js", true},
           Row{"/ort.wasm", "application/wasm", "content of /ort.wasm", false},
           Row{"/cursors/move.svg", "image/svg+xml", "content of /cursors/move.svg", false},
       }) {
    platform::PageResponse response = serveAsset(table, row.request, "default-src 'self'");
    EXPECT_EQ(response.status, 200) << row.request;
    EXPECT_EQ(response.contentType, row.type) << row.request;
    EXPECT_EQ(response.body, row.body) << row.request;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    // The whole list is compared, so an unexpected extra header fails the row too.
    Headers expected;
    if (row.hasPolicy) expected.emplace_back("Content-Security-Policy", "default-src 'self'");
    EXPECT_EQ(response.headers, expected) << row.request;
  }
}

// Two kinds of damage: bytes that are no Brotli stream, and a valid stream cut in half, which
// starts well and then runs out. Both must give status 500.
TEST(ServeAsset, ADamagedAssetIsAnErrorAnswerNotACrash) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
  // Holds the compressed bytes, despite its name. The second entry points into it, so it has to
  // outlive the table.
  std::string plain = compress("<html>");
  const AssetEntry entries[] = {{"/index.html", garbage, sizeof garbage},
                                {"/cut.js", reinterpret_cast<const unsigned char*>(plain.data()), plain.size() / 2}};
  AssetTable table(entries);
  EXPECT_EQ(serveAsset(table, "/", "p").status, 500);
  EXPECT_EQ(serveAsset(table, "/cut.js", "p").status, 500);
}

// A key without an extension, such as /LICENSE, falls back to application/octet-stream.
TEST(ContentTypes, FollowTheExtension) {
  struct Row {
    const char* key;
    const char* type;
  };
  for (const Row& row : {
           Row{"/index.html", "text/html"},
           Row{"/assets/index-a1.js", "text/javascript"},
           Row{"/assets/worker.mjs", "text/javascript"},
           Row{"/assets/index-a1.css", "text/css"},
           Row{"/favicon.svg", "image/svg+xml"},
           Row{"/assets/empty-board.webp", "image/webp"},
           Row{"/assets/ort-wasm-simd-threaded.wasm", "application/wasm"},
           Row{"/models/config.json", "application/json"},
           Row{"/LICENSE", "application/octet-stream"},
       }) {
    EXPECT_EQ(contentTypeFor(row.key), row.type) << row.key;
  }
}

// An escape needs two hex digits, so %41 becomes A. A lone %, a cut-off %4 and the non-hex %zz
// stay as written.
TEST(PercentDecode, KeepsMalformedEscapes) {
  EXPECT_EQ(percentDecode("/a%20b%41"), "/a bA");
  EXPECT_EQ(percentDecode("/100%"), "/100%");
  EXPECT_EQ(percentDecode("/%4"), "/%4");
  EXPECT_EQ(percentDecode("/%zz%"), "/%zz%");
}

}  // namespace
}  // namespace tavik
