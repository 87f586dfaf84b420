#pragma once
#include <memory>

#include "desktop_dialogs.hpp"

namespace tavik::services {

// The choosers the dialog commands use: the desktop's own. Defined alone in
// file_dialog_provider.cpp so that the test build can link a scripted provider in its place
// (testing/scripted_file_dialogs.cpp); the released program contains no such provider.
std::unique_ptr<platform::FileDialogs> createFileDialogs();

}  // namespace tavik::services
