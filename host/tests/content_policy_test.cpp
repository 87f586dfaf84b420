/*
 * Pins the exact text that policyHeader builds for the production and development policies, so an
 * added, dropped or moved source fails the comparison. The expected directives stand in
 * alphabetical order, joined by "; " with none after the last. A deliberate policy change needs
 * the same change in the string here.
 */
#include "lib/content_policy.hpp"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(ContentPolicy, ProductionText) {
  EXPECT_EQ(policyHeader(productionPolicy()),
            "base-uri 'none'; "
            "connect-src 'self' ipc: http://ipc.localhost https://huggingface.co https://*.huggingface.co "
            "https://*.hf.co https://fonts.googleapis.com https://fonts.gstatic.com; "
            "default-src 'self'; "
            "font-src 'self' https://fonts.gstatic.com; "
            "img-src 'self' data: blob: asset: http://asset.localhost; "
            "object-src 'none'; "
            "script-src 'self' 'wasm-unsafe-eval' blob:; "
            "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
            "worker-src 'self' blob:");
}

TEST(ContentPolicy, DevelopmentTextDiffersOnlyInTheDevServerSocketAndInlineScripts) {
  EXPECT_EQ(policyHeader(developmentPolicy()),
            "base-uri 'none'; "
            "connect-src 'self' ipc: http://ipc.localhost ws://localhost:5173 https://huggingface.co "
            "https://*.huggingface.co https://*.hf.co https://fonts.googleapis.com https://fonts.gstatic.com; "
            "default-src 'self'; "
            "font-src 'self' https://fonts.gstatic.com; "
            "img-src 'self' data: blob: asset: http://asset.localhost; "
            "object-src 'none'; "
            "script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' blob:; "
            "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
            "worker-src 'self' blob:");
}

TEST(ContentPolicy, ScriptHashesFollowTheConfiguredScriptSourcesOnly) {
  std::string header = policyHeader(productionPolicy(), {"sha256-AAAA", "sha256-BB+/="});
  // The searched text runs from script-src through the end of style-src, which proves both that
  // the hashes come after the configured sources, in the order given, and that style-src gets
  // none.
  EXPECT_NE(header.find("; script-src 'self' 'wasm-unsafe-eval' blob: 'sha256-AAAA' 'sha256-BB+/='; style-src 'self' "
                        "'unsafe-inline' https://fonts.googleapis.com;"),
            std::string::npos)
      << header;
}

}  // namespace
}  // namespace tavik
