/*
 * Passes on the platform's native choosers without adding any behaviour.
 */
#include "file_dialog_provider.hpp"

namespace tavik::services {

std::unique_ptr<platform::FileDialogs> createFileDialogs() { return platform::createNativeFileDialogs(); }

}  // namespace tavik::services
