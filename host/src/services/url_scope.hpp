#pragma once
#include <string>
#include <string_view>

namespace tavik::services {

// The addresses the HTTP client may fetch: any https address, and plain http only on the loopback
// name "localhost" or the address 127.0.0.1, any port. Returns the address as parsed and normalised
// (the form that is then fetched, so the check and the request cannot disagree); throws
// CommandError otherwise.
std::string admitUrl(std::string_view url);

}  // namespace tavik::services
