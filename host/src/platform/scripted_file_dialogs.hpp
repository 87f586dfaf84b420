#pragma once
// Test build only: choosers that answer from a script instead of asking a person. `script` names a
// JSON file holding a list of answers ({"path": ...}, {"cancel": true} or {"notAPath": uri}); each
// chooser takes the first answer off the list and notes what it was asked as one JSON line in the
// same file name with ".log" appended.
#include <memory>
#include <string>

#include "platform/file_dialogs.hpp"

namespace tavik::platform {

std::unique_ptr<FileDialogs> createScriptedFileDialogs(std::string script);

}  // namespace tavik::platform
