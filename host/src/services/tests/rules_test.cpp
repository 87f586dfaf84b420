// Tables for the pure rules: strict base64, the export file-name rule, UTF-8, the path and URL scopes.
#include <gtest/gtest.h>

#include <string>

#include "lib/command.hpp"
#include "lib/utf8.hpp"
#include "services/base64.hpp"
#include "services/file_name_rule.hpp"
#include "services/latin1.hpp"
#include "services/path_scope.hpp"
#include "services/url_scope.hpp"

namespace tavik::services {
namespace {

// Feeds tables of inputs to rules that decide on text alone. Base64 and the two scopes refuse by
// throwing, the name and UTF-8 checks answer with a bool, and the Latin-1 conversion answers
// nullopt. For the path scope, folders builds the application's folders under a given home,
// PathScope::forApp makes a scope of them, and expectScope runs each row through admit or its
// stricter sibling. Most checks print the input on failure, so a broken row can be found in its
// table.
TEST(Base64, RoundTripsEveryRemainder) {
  // The length is given because the text holds NUL bytes, at which a plain literal would be cut.
  const std::string bytes("\x00\xff\x10 binary\x80\x00", 12);
  // Lengths 0 to 12 cover the three remainders modulo 3, and with them no padding, one "=" and
  // two.
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const std::string piece = bytes.substr(0, n);
    EXPECT_EQ(decodeBase64(encodeBase64(piece)), piece) << n;
  }
  EXPECT_EQ(encodeBase64("f"), "Zg==");
  EXPECT_EQ(encodeBase64("fo"), "Zm8=");
  EXPECT_EQ(encodeBase64("foo"), "Zm9v");
  EXPECT_EQ(decodeBase64(""), "");
  // The six-bit values 62, 63, 62, 63 pack into FB FF BF, which covers both non-alphanumeric
  // characters of the standard alphabet.
  EXPECT_EQ(decodeBase64("+/+/"), "\xfb\xff\xbf");
}

TEST(Base64, RefusesAnythingButTheCanonicalForm) {
  // One byte string must have just one encoding. In "Zh==" the h is 100001: its top two bits
  // complete the byte 'f' and the remaining 0001 would be lost, so a lenient decoder would read it
  // as "f", the same as "Zg==".
  for (const char* text : {
           "Zg",         // padding missing
           "Zg=",        // short padding
           "Zm9v\n",     // line break
           "Zm 9v",      // space inside
           "Zm9v Zg==",  // space between groups
           "Zh==",       // non-zero unused bits
           "Zm9=",       // non-zero unused bits
           "Zg==Zm9v",   // padding in the middle
           "=Zm9",       // padding first
           "Zm-_",       // URL-safe alphabet
           "Z===",       // too much padding
       }) {
    EXPECT_THROW(decodeBase64(text), std::invalid_argument) << text;
  }
}

TEST(ExportFileName, FollowsTheRule) {
  // Device names are compared with the whole part before the first dot, so "console", "com0",
  // "lpt10" and "com1 " with its space all pass, and ".con" has nothing before its dot. "*" and
  // "?" are allowed, as are a trailing dot or space.
  for (const char* name : {"console.md", "com0.md", ".hidden", "a.b.c", "notes", "lpt10", "com1 .md", "trailing.",
                           "trailing ", "卡片.md", "a*b?.md", ".con", "COM", "auxiliary.md"}) {
    EXPECT_TRUE(isAllowedExportName(name)) << name;
  }
  // Case does not matter, and the first dot counts, not the last: "nul.tar.gz" is judged as "nul".
  // Colon, slash and backslash are refused anywhere in the name.
  for (const char* name : {"", ".", "..", "CON.md", "com1", "Lpt9.txt", "nul.tar.gz", "aux", "a:b.md", "a/b.md",
                           "a\\b.md", "PRN", "lPt1.x", "com9.md"}) {
    EXPECT_FALSE(isAllowedExportName(name)) << name;
  }
}

TEST(Utf8, ValidatesStrictly) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("卡片 😀 text"));
  EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
  // In order: an overlong two-byte "/", an overlong three-byte "/", the surrogate U+D800, U+110000
  // just above the last code point, a byte that never occurs in UTF-8, a sequence cut short, and a
  // continuation byte on its own.
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xE5\x8D", "\x80"}) {
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  }
  // The cut-off sequence E5 8D gives one replacement character, not one for each byte. The literal
  // is split because "b" would otherwise be read as part of the hex escape before it.
  EXPECT_EQ(toValidUtf8("a\xFF"
                        "b\xE5\x8D"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(toValidUtf8("卡片"), "卡片");
}

TEST(Utf8, CarriesHeaderBytesAsLatin1Text) {
  const std::string bytes("a\x00\x7f\x80\xe9\xff", 6);
  // Each byte becomes the code point of the same number: the three below 80 stay single and the
  // other three take two bytes each, nine in all.
  EXPECT_EQ(latin1ToUtf8(bytes), std::string("a\x00\x7f\xc2\x80\xc3\xa9\xc3\xbf", 9));
  EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(bytes)), bytes);
  // U+5361 lies above U+00FF and has no single byte, so the answer is nullopt and not a lossy
  // text. The next line gets the same answer because its input is not valid UTF-8.
  EXPECT_EQ(utf8ToLatin1("卡"), std::nullopt);
  EXPECT_EQ(utf8ToLatin1("\xff"), std::nullopt);
}

// The second and third folders are the same path and the log folder lies inside them, so
// overlapping entries must do no harm. The list at the end holds the folders that stay refused
// although they lie inside admitted ones.
ScopeFolders folders(const std::string& home) {
  return {home + "/.config/app.tavik",
          home + "/.local/share/app.tavik",
          home + "/.local/share/app.tavik",
          home + "/.cache/app.tavik",
          home + "/.local/share/app.tavik/logs",
          {home + "/.local/share/app.tavik/webview", home + "/.cache/app.tavik/webview"}};
}

struct ScopeCase {
  const char* path;
  bool admitted;
};

// Takes the check as a member pointer, so that the same kind of table serves admit and
// admitWithContents.
void expectScope(const PathScope& scope, const std::vector<ScopeCase>& cases,
                 std::string (PathScope::*check)(std::string_view) const = &PathScope::admit) {
  for (const auto& c : cases) {
    bool admitted = true;
    try {
      (scope.*check)(c.path);
    } catch (const CommandError& error) {
      admitted = false;
      // The message repeats the path as it was asked for, not a cleaned form of it.
      EXPECT_EQ(std::string(error.what()), std::string("不允許存取這個路徑: ") + c.path);
    }
    EXPECT_EQ(admitted, c.admitted) << c.path;
  }
}

// A path passes if one of its components is exactly "vellora", wherever that lies, or if it is in
// an application folder. Whole components are compared, so "app.tavikx" and "vellora.md" fail
// while "webview2" passes. The web view folders win over both grounds, even with "vellora" beneath
// them. Doubled slashes and "." are tolerated, but ".." is refused, not resolved.
TEST(PathScope, AdmitsTheDataFolderAndTheApplicationFolders) {
  expectScope(PathScope::forApp(folders("/home/u")),
              {
                  {"/home/u/Tavik/vellora", true},
                  {"/home/u/Tavik/vellora/cards/1.md", true},
                  {"/media/cloud/x/vellora/.versions/c1/12.md", true},
                  {"/vellora", true},
                  {"/home/u/Tavik/vellora/backups/v0.2-20240101-000000/cards", true},
                  {"/home/u/Tavik/vellora//cards/./a.md", true},
                  {"/home/u/Tavik", false},
                  {"/home/u/Tavik/index.json", false},
                  {"/home/u/Tavik/vellora.md", false},
                  {"/home/u/Tavik/Vellora/cards", false},
                  {"/home/u/Tavik/vellora/../secret", false},
                  {"/home/u/Tavik/vellora/cards/..", false},
                  {"vellora/cards/a.md", false},
                  {"", false},
                  {"/home/u/.local/share/app.tavik", true},
                  {"/home/u/.local/share/app.tavik/vellora/index.json", true},
                  {"/home/u/.config/app.tavik/settings.json", true},
                  {"/home/u/.cache/app.tavik/x", true},
                  {"/home/u/.local/share/app.tavik/logs/a.log", true},
                  {"/home/u/.local/share/app.tavikx/a", false},
                  {"/home/u/.local/share", false},
                  {"/home/u/.local/share/app.tavik/webview", false},
                  {"/home/u/.local/share/app.tavik/webview/localstorage/x", false},
                  {"/home/u/.cache/app.tavik/webview/x", false},
                  {"/home/u/.local/share/app.tavik/webview/vellora/x", false},
                  {"/home/u/.local/share/app.tavik/webview2/x", true},
                  {"/etc/passwd", false},
                  {"/", false},
              });
}

// admit lets .local/share/app.tavik through, but here it is refused because webview lies beneath
// it. The .config folder has no such folder inside and still passes.
TEST(PathScope, RefusesFoldersWhoseContentsReachTheWebViewFolder) {
  // Removing or moving a folder with its contents reaches everything beneath it.
  expectScope(PathScope::forApp(folders("/home/u")),
              {
                  {"/home/u/.local/share/app.tavik", false},
                  {"/home/u/.local/share/app.tavik/webview", false},
                  {"/home/u/.local/share/app.tavik/webview/x", false},
                  {"/home/u/.cache/app.tavik", false},
                  {"/home/u/.local/share/app.tavik/logs", true},
                  {"/home/u/.local/share/app.tavik/webview2", true},
                  {"/home/u/.config/app.tavik", true},
                  {"/home/u/Tavik/vellora", true},
                  {"/home/u/Tavik/vellora/cards/a.md", true},
                  {"/home/u/Tavik", false},
              },
              &PathScope::admitWithContents);
}

TEST(PathScope, TakesGlobCharactersOfTheFoldersLiterally) {
  expectScope(PathScope::forApp(folders("/home/a*[b]?")), {
                                                              {"/home/a*[b]?/.config/app.tavik/x", true},
                                                              {"/home/aXb/.config/app.tavik/x", false},
                                                              {"/home/ab/.config/app.tavik/x", false},
                                                              {"/home/a*[b]?/.local/share/app.tavik/webview/x", false},
                                                          });
  expectScope(PathScope::forApp(folders("/home/**")), {
                                                          {"/home/**/.config/app.tavik/x", true},
                                                          {"/home/u/v/.config/app.tavik/x", false},
                                                      });
}

TEST(PathScope, IgnoresUnusableFoldersAndRefusesNul) {
  // The relative, the ".." and the empty entry are dropped one by one, while "/c" still counts.
  // The empty one must not turn into a prefix of every path, and "/d/../x" admits neither "/x" nor
  // "/d/x".
  ScopeFolders relative{"rel/config", "/d/../x", "", "/c", "/l", {}};
  expectScope(PathScope::forApp(relative),
              {{"/c/a", true}, {"/x/a", false}, {"/d/x/a", false}, {"/rel/config", false}});
  const PathScope scope = PathScope::forApp(folders("/home/u"));
  // The length, 12 + 1 + 11 = 24, carries the NUL into the check. A system call would stop at it
  // and so act on another path than the one that was judged.
  EXPECT_THROW(scope.admit(std::string("/x/vellora/a\0/etc/passwd", 24)), CommandError);
  // Callers get the cleaned path back: doubled slash, "." and trailing slash are gone.
  EXPECT_EQ(scope.admit("/x//vellora/./a/"), "/x/vellora/a");
}

TEST(UrlScope, AdmitsHttpsAndLoopbackHttpOnly) {
  for (const char* url : {"https://api.openai.com/v1/chat/completions", "https://example.com",
                          "http://localhost:11434/v1", "http://127.0.0.1:8080/x?y=1#z", "http://localhost/",
                          "HTTP://LOCALHOST:1/a", "https://nas.lan.invalid/", "http://user:pw@localhost:9/"}) {
    EXPECT_NO_THROW(admitUrl(url)) << url;
  }
  for (const char* url : {"http://nas.lan.invalid/", "http://localhost.evil.com/", "http://evil.com/?localhost",
                          "http://localhost@evil.com/", "http://127.0.0.1.nip.io/", "http://[::1]:80/",
                          "ftp://localhost/", "file:///etc/passwd", "localhost:80", "//localhost/", "", "not a url",
                          "http://nas.lan.invalid:443/", "javascript:alert(1)"}) {
    EXPECT_THROW(admitUrl(url), CommandError) << url;
  }
  // The result is the normalised URL, here with the "/" that an empty path stands for.
  EXPECT_EQ(admitUrl("http://localhost:8080"), "http://localhost:8080/");
}

}  // namespace
}  // namespace tavik::services
