/*
 * Judges an address by libcurl's own parse instead of by matching text. admitUrl loads it into a
 * URL handle, isAdmitted checks scheme and host there, and the same handle then writes out the
 * result.
 */
#include "services/url_scope.hpp"

#include <curl/curl.h>

#include <cctype>
#include <memory>

#include "lib/command.hpp"

namespace tavik::services {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct PartDeleter {
  void operator()(char* part) const { curl_free(part); }
};
using Part = std::unique_ptr<char, PartDeleter>;

// Null stands for a part that is absent or can't be read.
Part getPart(CURLU* url, CURLUPart which) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, 0) != CURLUE_OK) return nullptr;
  return Part(value);
}

bool isAdmitted(CURLU* url) {
  const Part scheme = getPart(url, CURLUPART_SCHEME);
  const Part host = getPart(url, CURLUPART_HOST);
  if (!scheme || !host || host.get()[0] == '\0') return false;
  const std::string_view s = scheme.get();
  std::string h = host.get();
  for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "https") return true;
  return s == "http" && (h == "localhost" || h == "127.0.0.1");
}

}  // namespace

std::string admitUrl(std::string_view text) {
  const std::string given(text);
  auto refuse = [&]() { return CommandError("不允許連線到這個網址(只能用 https,或本機的 http): " + given); };
  // libcurl reads up to the first NUL, so anything behind it would otherwise drop out of the check
  // unnoticed.
  if (given.find('\0') != std::string::npos) throw refuse();

  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  // Scheme and host come back lower-cased; an address without a scheme is not guessed at.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, given.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      !isAdmitted(url.get())) {
    throw refuse();
  }
  const Part normalised = getPart(url.get(), CURLUPART_URL);
  if (!normalised) throw refuse();
  return normalised.get();
}

}  // namespace tavik::services
