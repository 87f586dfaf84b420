#pragma once
#include <string_view>

namespace tavik::services {

// Whether a name may be written into a folder the user chose for a folder export. Refused: empty,
// "." and "..", any "/", "\" or ":", and the stems that Windows reserves for devices, so that an
// exported folder stays usable when it is copied to such a system.
bool isAllowedExportName(std::string_view name);

}  // namespace tavik::services
