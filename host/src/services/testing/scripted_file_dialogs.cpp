// Test build only: choosers that answer from a script instead of asking a person. With
// TAVIK_TEST_DIALOGS naming a JSON file that holds a list of answers ({"path": ...},
// {"cancel": true} or {"notAPath": uri}), each chooser takes the first answer off the list and
// notes what it was asked as one JSON line in the same file name with ".log" appended. Without
// the variable the desktop's choosers are used.
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "command.hpp"
#include "file_dialog_provider.hpp"

namespace tavik::services {
namespace {

class ScriptedFileDialogs : public platform::FileDialogs {
 public:
  explicit ScriptedFileDialogs(std::string script) : script_(std::move(script)) {}

  std::optional<std::string> saveFile(const std::string& defaultName,
                                      const std::vector<platform::FileTypeFilter>& filters) override {
    return answer({{"kind", "save"}, {"defaultName", defaultName}, {"filters", filtersJson(filters)}});
  }
  std::optional<std::string> openFile(const std::string& title,
                                      const std::vector<platform::FileTypeFilter>& filters) override {
    return answer({{"kind", "open"}, {"title", title}, {"filters", filtersJson(filters)}});
  }
  std::optional<std::string> pickFolder(const std::string& title) override {
    return answer({{"kind", "folder"}, {"title", title}});
  }
  void stop() override {}

 private:
  static Json filtersJson(const std::vector<platform::FileTypeFilter>& filters) {
    Json list = Json::array();
    for (const auto& filter : filters) list.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    return list;
  }

  std::optional<std::string> answer(const Json& asked) {
    std::lock_guard lock(mutex_);
    std::ofstream(script_ + ".log", std::ios::app) << asked.dump() << '\n';
    Json answers = Json::parse(std::ifstream(script_), nullptr, false);
    if (!answers.is_array() || answers.empty()) throw CommandError("scripted dialogs: no answer left");
    const Json answer = answers.front();
    answers.erase(answers.begin());
    std::ofstream(script_) << answers.dump();
    if (answer.contains("notAPath")) throw platform::NotAPathError(answer["notAPath"].get<std::string>());
    if (answer.contains("path")) return answer["path"].get<std::string>();
    return std::nullopt;
  }

  std::string script_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<platform::FileDialogs> createFileDialogs() {
  if (const char* script = std::getenv("TAVIK_TEST_DIALOGS")) return std::make_unique<ScriptedFileDialogs>(script);
  return platform::createNativeFileDialogs();
}

}  // namespace tavik::services
