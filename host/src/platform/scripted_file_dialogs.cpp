/*
 * Replaces file choosers with a queue of answers kept in a JSON file. Each chooser describes its
 * request as JSON and passes it to answer, which logs it, takes the front entry off the file and
 * turns it into a path, a cancel or an exception.
 */
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "lib/command.hpp"
#include "platform/scripted_file_dialogs.hpp"

namespace tavik::platform {
namespace {

class ScriptedFileDialogs : public FileDialogs {
 public:
  explicit ScriptedFileDialogs(std::string script) : script_(std::move(script)) {}

  std::optional<std::string> saveFile(const std::string& defaultName,
                                      const std::vector<FileTypeFilter>& filters) override {
    return answer({{"kind", "save"}, {"defaultName", defaultName}, {"filters", filtersJson(filters)}});
  }
  std::optional<std::string> openFile(const std::string& title, const std::vector<FileTypeFilter>& filters) override {
    return answer({{"kind", "open"}, {"title", title}, {"filters", filtersJson(filters)}});
  }
  std::optional<std::string> pickFolder(const std::string& title) override {
    return answer({{"kind", "folder"}, {"title", title}});
  }
  // Nothing to interrupt: no chooser here waits for a person.
  void stop() override {}

 private:
  static Json filtersJson(const std::vector<FileTypeFilter>& filters) {
    Json list = Json::array();
    for (const auto& filter : filters) list.push_back({{"name", filter.name}, {"extensions", filter.extensions}});
    return list;
  }

  // The lock covers the whole read-and-rewrite, so two choosers in this process cannot take the
  // same entry. From [{"path": "/a"}, {"cancel": true}] the first call returns "/a", the second
  // nullopt, and a third throws. The request is logged first, so even that one leaves a line.
  std::optional<std::string> answer(const Json& asked) {
    std::lock_guard lock(mutex_);
    std::ofstream(script_ + ".log", std::ios::app) << asked.dump() << '\n';
    Json answers = Json::parse(std::ifstream(script_), nullptr, false);
    if (!answers.is_array() || answers.empty()) throw CommandError("scripted dialogs: no answer left");
    const Json answer = answers.front();
    answers.erase(answers.begin());
    // Written back before the entry is acted on, so a notAPath answer is used up although it
    // throws.
    std::ofstream(script_) << answers.dump();
    if (answer.contains("notAPath")) throw NotAPathError(answer["notAPath"].get<std::string>());
    if (answer.contains("path")) return answer["path"].get<std::string>();
    return std::nullopt;
  }

  std::string script_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<FileDialogs> createScriptedFileDialogs(std::string script) {
  return std::make_unique<ScriptedFileDialogs>(std::move(script));
}

}  // namespace tavik::platform
