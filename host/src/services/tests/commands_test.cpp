// The services as the page calls them: through the dispatcher, with JSON arguments, the permission
// set and the scopes in front.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

#include "services/base64.hpp"
#include "services/permissions.hpp"
#include "services/service_modules.hpp"
#include "services/tests/temp_folder.hpp"
#include "services/tests/test_http_server.hpp"

namespace tavik::services {
namespace {

using namespace std::chrono_literals;

// A chooser that answers from a list and notes what it was asked.
class FakeDialogs : public platform::FileDialogs {
 public:
  // Taken from the front, one for each chooser call. A nullopt entry and an empty list both stand
  // for a cancelled chooser, and the text "not-a-path" makes the call throw NotAPathError instead
  // of answering.
  std::vector<std::optional<std::string>> answers;
  std::vector<std::string> asked;
  // Runs inside every chooser call, after the question is noted and before an answer is taken, so
  // a test can see whether two choosers overlap.
  std::function<void()> whileOpen = [] {};

  std::optional<std::string> saveFile(const std::string& name,
                                      const std::vector<platform::FileTypeFilter>& f) override {
    return next("save " + name + " " + describe(f));
  }
  std::optional<std::string> openFile(const std::string& title,
                                      const std::vector<platform::FileTypeFilter>& f) override {
    return next("open " + title + " " + describe(f));
  }
  std::optional<std::string> pickFolder(const std::string& title) override { return next("folder " + title); }
  void stop() override {}

 private:
  // Flattens filters to "name:ext,ext," with nothing between one filter and the next, so a zip
  // filter followed by a catch-all reads "備份檔:zip,全部:*,". No filters give an empty text, which
  // leaves a trailing space in the noted question, as in "save x ".
  static std::string describe(const std::vector<platform::FileTypeFilter>& filters) {
    std::string text;
    for (const auto& f : filters) {
      text += f.name + ":";
      for (const auto& e : f.extensions) text += e + ",";
    }
    return text;
  }
  // Shared by all three choosers, so answers are used up in call order whatever the kind of
  // chooser. Neither vector is locked here: the commands have to open one chooser at a time, which
  // OneChooserAtATime checks.
  std::optional<std::string> next(std::string what) {
    asked.push_back(std::move(what));
    whileOpen();
    if (answers.empty()) return std::nullopt;
    // Copied out before the erase, which would leave a reference to the front element dangling.
    auto answer = answers.front();
    answers.erase(answers.begin());
    // An empty optional never equals a text, so a cancelled answer passes this test and is
    // returned as it is.
    if (answer == "not-a-path") throw platform::NotAPathError("sftp://server/x");
    return answer;
  }
};

// Holds a single key in memory, so the endpoint key commands can be tested without the desktop's
// key ring. An empty optional means that no key is stored.
class MemoryKeyStore : public KeyStore {
 public:
  std::optional<std::string> key;
  std::optional<std::string> read() override { return key; }
  void store(const std::string& k) override { key = k; }
  void remove() override { key.reset(); }
};

// Keeps a copy of each message in the order sent, so a test can compare the whole sequence at
// once, including that nothing extra arrived.
class RecordingChannel : public Channel {
 public:
  std::vector<Json> messages;
  void send(const Json& message) override { messages.push_back(message); }
};

// Wires the real services to one dispatcher and replaces only what would touch the desktop:
// choosers, launcher, key store and accent source. GoogleTest builds a new fixture for each test,
// so no listener, grant or chosen folder carries over.
class ServicesTest : public testing::Test {
 protected:
  // The dispatcher is given a runner that starts one thread per job. The threads are kept rather
  // than detached so that the destructor can wait for them.
  ServicesTest()
      : dispatcher_([this](std::function<void()> job) {
          std::lock_guard lock(workersMutex_);  // some tests call from several threads at once
          workers_.emplace_back(std::move(job));
        }),
        host_{events_} {
    // Home and every application folder lie under the test's own temporary folder, which keeps the
    // file commands away from the real home of whoever runs the tests.
    folders_.home = dir_.str();
    folders_.scope = {dir_ / "config/app", dir_ / "data/app",      dir_ / "data/app",
                      dir_ / "cache/app",  dir_ / "data/app/logs", {dir_ / "data/app/webview"}};
    auto dialogs = std::make_unique<FakeDialogs>();
    // Taken before the move below empties the unique_ptr. It lets a test set answers and read
    // questions after DialogCommands has taken over the object.
    dialogs_ = dialogs.get();
    dialogCommands_ = std::make_shared<DialogCommands>(std::move(dialogs), openRule_);
    // The launcher only notes its target, so nothing is opened on the machine. The rule is the
    // same object that DialogCommands received, which is how a folder written through a chooser
    // can become one that shell.open admits.
    registerShellService(dispatcher_, openRule_, [this](const OpenTarget& t) { launched_.push_back(t.value); });
    registerFileSystemService(dispatcher_, std::make_shared<const PathScope>(PathScope::forApp(folders_.scope)));
    registerDialogService(dispatcher_, dialogCommands_);
    registerHttpService(dispatcher_);
    registerPathService(dispatcher_, folders_);
    registerAppService(dispatcher_);
    registerWindowService(dispatcher_, host_);
    registerEventService(dispatcher_, events_);
    // The lambda looks up accent_ at each call instead of copying it now, so a test can swap the
    // source after the fixture is built.
    registerOwnCommands(dispatcher_, dialogCommands_, keyStore_, [this] { return accent_(); });
    registerFolderImport(dispatcher_, std::make_shared<FolderImport>(dialogCommands_));
    grantPermissions(dispatcher_);
  }
  // Destroying a std::thread that is still joinable ends the program, and a job still running
  // could use members that are about to go. Joining in the destructor's body comes before any
  // member is destroyed.
  ~ServicesTest() override {
    std::lock_guard lock(workersMutex_);
    for (auto& worker : workers_) worker.join();
  }

  // The call's answer: its value, or {"error": text}.
  Json call(const std::string& name, const Json& args = Json::object()) {
    // Turns the callback into a blocking call: the answer may come on a worker thread, and get()
    // below waits for it. Capturing the promise by reference works because this method does not
    // return before the answer has arrived.
    std::promise<Answer> answer;
    // Whatever handler a command names, it gets the same recording channel, so all messages of a
    // test end up in one list.
    CallContext context{[this](const Json&) { return channel_; }};
    dispatcher_.dispatch(name, args, context, [&](Answer a) { answer.set_value(std::move(a)); });
    Answer a = answer.get_future().get();
    // Failures become ordinary JSON, so a single EXPECT_EQ covers both outcomes, and an unexpected
    // error prints its text as the actual value.
    return a.ok ? a.value : Json{{"error", a.error}};
  }
  static Json error(const std::string& text) { return {{"error", text}}; }
  // A path inside the data folder, Tavik/vellora under home, where the file commands are expected
  // to work.
  std::string card(const std::string& relative) { return dir_ / ("Tavik/vellora/" + relative); }

  // Members are destroyed in reverse order, so this one, declared first, outlives the services
  // that use paths inside it.
  TempFolder dir_;
  std::mutex workersMutex_;
  std::vector<std::thread> workers_;
  Dispatcher dispatcher_;
  EventHub events_;
  // Must stay below events_, which its initialiser in the constructor takes.
  HostContext host_;
  AppFolders folders_;
  // The initialisers written here run before the constructor's body, so the rule, the key store
  // and the accent source are ready when the services are registered.
  std::shared_ptr<OpenRule> openRule_ = std::make_shared<OpenRule>();
  FakeDialogs* dialogs_;
  std::shared_ptr<DialogCommands> dialogCommands_;
  std::shared_ptr<MemoryKeyStore> keyStore_ = std::make_shared<MemoryKeyStore>();
  std::function<std::optional<Rgb>()> accent_ = [] { return std::nullopt; };
  std::shared_ptr<RecordingChannel> channel_ = std::make_shared<RecordingChannel>();
  std::vector<std::string> launched_;
};

// Two refusals are told apart: some names are "not allowed by ACL", others "not found". Good
// arguments make no difference, as fs.read_file shows: its path is inside the data folder and the
// command is still not found.
TEST_F(ServicesTest, GrantsTheFixedSetAndRefusesEverythingElse) {
  // An exact count, so adding or dropping a grant fails here until the number is changed on
  // purpose.
  EXPECT_EQ(grantedOperations().size(), 119u);
  EXPECT_EQ(call("window.minimize"), error("Command window.minimize not allowed by ACL"));
  EXPECT_EQ(call("shell.execute", {{"program", "sh"}}), error("Command shell.execute not allowed by ACL"));
  EXPECT_EQ(call("fs.watch"), error("Command fs.watch not allowed by ACL"));
  EXPECT_EQ(call("fs.read_file", {{"path", card("a.md")}}), error("Command fs.read_file not found"));
  EXPECT_EQ(call("tray.new"), error("Command tray.new not found"));
  EXPECT_EQ(call("no_such_command"), error("Command no_such_command not found"));
  // An argument the command does not know is no error. The version is spelled out, so it has to be
  // changed here together with the application's.
  EXPECT_EQ(call("app.version", {{"ignored", 1}}), "0.2.1");
}

// Follows a card through its life: written under a temporary name, renamed into place, read,
// copied, listed and removed. Commands without a result answer null, which tells them apart from
// an error object.
TEST_F(ServicesTest, FileSystemWorksInsideTheScope) {
  // Inside the scope, a missing folder is a plain false; outside it, the same question is refused,
  // as the next test shows.
  EXPECT_EQ(call("fs.exists", {{"path", card("cards")}}), false);
  EXPECT_EQ(call("fs.mkdir", {{"path", card("cards")}, {"recursive", true}}), nullptr);
  EXPECT_EQ(call("fs.write_text_file", {{"path", card("cards/a.md.tmp")}, {"data", "卡片"}}), nullptr);
  EXPECT_EQ(call("fs.rename", {{"oldPath", card("cards/a.md.tmp")}, {"newPath", card("cards/a.md")}}), nullptr);
  EXPECT_EQ(call("fs.read_text_file", {{"path", card("cards/a.md")}}), "卡片");
  EXPECT_EQ(call("fs.copy_file", {{"fromPath", card("cards/a.md")}, {"toPath", card("cards/b.md")}}), nullptr);
  // Two entries are a.md and its copy b.md. A third would mean that the rename had left a.md.tmp
  // behind.
  EXPECT_EQ(call("fs.read_dir", {{"path", card("cards")}}).size(), 2u);
  EXPECT_EQ(call("fs.remove", {{"path", card("cards")}, {"recursive", true}}), nullptr);
  EXPECT_EQ(call("fs.exists", {{"path", card("cards")}}), false);
  // The path is inside the scope, so the call gets as far as the system. Its parent data/app does
  // not exist and recursive was not given, so the answer is the system's error and not a refusal.
  EXPECT_EQ(call("fs.mkdir", {{"path", dir_ / "data/app/sub"}}),
            error("mkdir " + (dir_ / "data/app/sub") + " failed: No such file or directory"));
}

TEST_F(ServicesTest, FileSystemRefusesPathsOutsideTheScopeAndDoesNothing) {
  // These files are the evidence: each is the target of a call below that must fail or lies in a
  // folder that one tries to remove or move, and their contents are compared at the end.
  dir_.write("Tavik/vellora/cards/a.md", "x");
  dir_.write("secret.txt", "secret");
  dir_.write("data/app/webview/localstorage", "page data");
  const std::string outside = dir_ / "secret.txt";
  // Each refusal ends with the offending path, so for commands with two paths the expected text
  // also shows which of them was turned down.
  const std::string refused = "不允許存取這個路徑: ";
  struct Case {
    const char* command;
    Json args;
    std::string expected;
  };
  // Rename and copy are tried with the outside path on either side. The other paths go by way of
  // "..", are relative, sit beside the data folder, or reach into the webview folder, which is
  // refused although it lies under data/app. Removing or moving data/app itself is refused too,
  // while paths below it can be in scope. The last three cases are argument errors: a missing key,
  // a number for a text and a text for a boolean.
  const std::vector<Case> cases = {
      {"fs.read_text_file", {{"path", outside}}, refused + outside},
      {"fs.read_text_file", {{"path", card("../../secret.txt")}}, refused + card("../../secret.txt")},
      {"fs.exists", {{"path", "Tavik/vellora/cards/a.md"}}, refused + "Tavik/vellora/cards/a.md"},
      {"fs.write_text_file",
       {{"path", dir_ / "Tavik/index.json"}, {"data", "x"}},
       refused + (dir_ / "Tavik/index.json")},
      {"fs.read_dir", {{"path", dir_ / "data/app/webview/x"}}, refused + (dir_ / "data/app/webview/x")},
      {"fs.rename", {{"oldPath", card("cards/a.md")}, {"newPath", outside}}, refused + outside},
      {"fs.rename", {{"oldPath", outside}, {"newPath", card("cards/b.md")}}, refused + outside},
      {"fs.copy_file", {{"fromPath", outside}, {"toPath", card("cards/b.md")}}, refused + outside},
      {"fs.copy_file", {{"fromPath", card("cards/a.md")}, {"toPath", dir_ / "copy.md"}}, refused + (dir_ / "copy.md")},
      {"fs.remove", {{"path", dir_.str()}, {"recursive", true}}, refused + dir_.str()},
      {"fs.remove", {{"path", dir_ / "data/app"}, {"recursive", true}}, refused + (dir_ / "data/app")},
      {"fs.rename",
       {{"oldPath", dir_ / "data/app"}, {"newPath", dir_ / "config/app/moved"}},
       refused + (dir_ / "data/app")},
      {"fs.read_text_file",
       {},
       "invalid args `path` for command `fs.read_text_file`: command fs.read_text_file missing required key path"},
      {"fs.write_text_file",
       {{"path", card("cards/a.md")}, {"data", 5}},
       "invalid args `data` for command `fs.write_text_file`: invalid type: integer `5`, expected a string"},
      {"fs.mkdir",
       {{"path", card("x")}, {"recursive", "yes"}},
       "invalid args `recursive` for command `fs.mkdir`: invalid type: string \"yes\", expected a boolean"},
  };
  // All cases share this line, so the command and its arguments are printed to show which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args), error(c.expected)) << c.command << c.args;
  // An error text alone does not prove that nothing happened. Unchanged sources and absent targets
  // show that the refusal came before any effect, even for recursive removal of the whole
  // temporary folder.
  EXPECT_EQ(dir_.read("secret.txt"), "secret");
  EXPECT_EQ(dir_.read("Tavik/vellora/cards/a.md"), "x");
  EXPECT_EQ(dir_.read("data/app/webview/localstorage"), "page data");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Tavik/index.json"));
  EXPECT_FALSE(std::filesystem::exists(card("cards/b.md")));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "copy.md"));
}

// The answers are the folders the fixture handed over, not those of the user running the test. A
// directory name the service does not know is an error rather than null.
TEST_F(ServicesTest, PathsAndApplicationFolders) {
  EXPECT_EQ(call("path.resolve_directory", {{"directory", "home"}}), dir_.str());
  EXPECT_EQ(call("path.resolve_directory", {{"directory", "appData"}}), dir_ / "data/app");
  EXPECT_EQ(call("path.resolve_directory", {{"directory", "desktop"}}), error("unknown directory: desktop"));
}

TEST_F(ServicesTest, SaveWritesTheDecodedBytesAfterTheChooser) {
  // One answer for each of the three saves: a path, a cancelled chooser, and a path for empty
  // contents.
  dialogs_->answers = {dir_ / "backup.zip", std::nullopt, dir_ / "empty.bin"};
  // A filter may be an object with named fields or a two-element list. Both forms are mixed here
  // and must reach the chooser looking alike.
  const Json filters = Json::parse(R"([{"name":"備份檔","extensions":["zip"]},["全部",["*"]]])");
  // The contents include a NUL and a byte that is not valid UTF-8. The length 6 is given because a
  // string built from the bare literal would stop at the NUL after four bytes.
  EXPECT_EQ(call("save_file_dialog", {{"defaultName", "tavik.zip"},
                                      {"filters", filters},
                                      {"contentsB64", encodeBase64(std::string("PK\x03\x04\0\xff", 6))}}),
            true);
  EXPECT_EQ(dir_.read("backup.zip"), std::string("PK\x03\x04\0\xff", 6));
  // False means the user cancelled, which is not an error; true means the file was written.
  EXPECT_EQ(call("save_file_dialog", {{"defaultName", "x"}, {"filters", Json::array()}, {"contentsB64", "eA=="}}),
            false);
  EXPECT_EQ(call("save_file_dialog", {{"defaultName", "e"}, {"filters", Json::array()}, {"contentsB64", ""}}), true);
  // Existence is checked separately, so the empty text read next is known to come from an empty
  // file and not from a missing one.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "empty.bin"));
  EXPECT_EQ(dir_.read("empty.bin"), "");
  EXPECT_EQ(dialogs_->asked, (std::vector<std::string>{"save tavik.zip 備份檔:zip,全部:*,", "save x ", "save e "}));
}

// Nobody should choose a file only to learn that the request was malformed. Arguments, base64 and
// file names are therefore checked first, and the empty list of questions at the end proves it.
TEST_F(ServicesTest, DialogCommandsRefuseBadArgumentsBeforeAnyChooserOpens) {
  struct Case {
    const char* command;
    Json args;
    std::string expected;
  };
  // The base64 cases are strict: "eA" lacks its padding, a trailing line break counts towards the
  // length (5), and "eA==eA==" has a valid length of 8 but padding at offset 2, before the last
  // group. In the folder case a good name comes first, and one bad name still stops the whole
  // call.
  const std::vector<Case> cases = {
      {"save_file_dialog",
       {{"defaultName", "a"}, {"filters", Json::array()}},
       "invalid args `contentsB64` for command `save_file_dialog`: command save_file_dialog missing required key "
       "contentsB64"},
      {"save_file_dialog",
       {{"defaultName", "a"}, {"filters", Json::array()}, {"contentsB64", "eA"}},
       "base64 decode failed: length 2 is not a multiple of 4"},
      {"save_file_dialog",
       {{"defaultName", "a"}, {"filters", Json::array()}, {"contentsB64", "eA==\n"}},
       "base64 decode failed: length 5 is not a multiple of 4"},
      {"save_file_dialog",
       {{"defaultName", "a"}, {"filters", Json::array()}, {"contentsB64", "eA==eA=="}},
       "base64 decode failed: padding at offset 2 before the end"},
      {"open_file_dialog_read",
       {{"title", "t"}, {"filters", Json::parse(R"([["a",["b"],"c"]])")}},
       "invalid args `filters` for command `open_file_dialog_read`: invalid length 3, expected struct DialogFilter "
       "with 2 elements"},
      {"pick_folder_write_texts",
       {{"title", "t"}, {"files", Json::parse(R"([{"name":"ok.md","content":""},{"name":"CON.md","content":""}])")}},
       "非法檔名: CON.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args), error(c.expected)) << c.command << c.args;
  // Windows device names are refused in upper, lower or mixed case and with one extension or
  // several, as in nul.tar.gz. The rest are a colon, an empty name, the parent folder and a path
  // separator. Here the files are [name, content] pairs instead of objects.
  for (const char* name : {"CON.md", "com1", "Lpt9.txt", "nul.tar.gz", "aux", "a:b.md", "", "..", "a/b"}) {
    EXPECT_EQ(call("pick_folder_write_texts", {{"title", "t"}, {"files", Json::array({{name, "x"}})}}),
              error(std::string("非法檔名: ") + name));
  }
  EXPECT_TRUE(dialogs_->asked.empty());
}

TEST_F(ServicesTest, OpenReadsTheChosenFileAsBase64) {
  dir_.write("backup.zip", std::string("\0\x01zip", 5));
  dir_.write("empty.zip", "");
  // Five calls with the same arguments follow, so only these answers make the outcomes differ:
  // contents, cancelled, empty file, missing file, and a choice that is no local path.
  dialogs_->answers = {dir_ / "backup.zip", std::nullopt, dir_ / "empty.zip", dir_ / "missing.zip", "not-a-path"};
  const Json args = {{"title", "還原備份"}, {"filters", Json::parse(R"([{"name":"備份檔","extensions":["zip"]}])")}};
  EXPECT_EQ(call("open_file_dialog_read", args), encodeBase64(std::string("\0\x01zip", 5)));
  EXPECT_EQ(call("open_file_dialog_read", args), nullptr);
  // An empty file answers an empty text while a cancelled chooser answers null, so a caller must
  // not treat the two alike.
  EXPECT_EQ(call("open_file_dialog_read", args), "");
  EXPECT_EQ(call("open_file_dialog_read", args),
            error("read " + (dir_ / "missing.zip") + " failed: No such file or directory"));
  // The chooser throws here, and the exception reaches the caller as an ordinary error answer.
  EXPECT_EQ(call("open_file_dialog_read", args), error("path: sftp://server/x"));
  EXPECT_EQ(dialogs_->asked.front(), "open 還原備份 備份檔:zip,");
}

TEST_F(ServicesTest, OpenRefusesAFileOverTheLimitBeforeReadingIt) {
  constexpr std::size_t kThreeMiB = std::size_t{3} * 1024 * 1024;
  dir_.write("big.zip", std::string(kThreeMiB, 'x'));
  // Listed twice because the refused call uses up an answer too.
  dialogs_->answers = {dir_ / "big.zip", dir_ / "big.zip"};
  Json args = {{"title", "t"}, {"filters", Json::array()}, {"maxBytes", std::uint64_t{2} * 1024 * 1024}};
  EXPECT_EQ(call("open_file_dialog_read", args), error("這個檔案有 3.0 MiB,超過上限 2 MiB,沒有讀取。"));
  // The limit is now exactly the file's size, 3145728 bytes, and the read succeeds: only a larger
  // file is refused.
  args["maxBytes"] = kThreeMiB;
  // Compared as a truth value: a failure message would print megabytes of base64.
  EXPECT_TRUE(call("open_file_dialog_read", args) == encodeBase64(std::string(kThreeMiB, 'x')));
}

TEST_F(ServicesTest, FolderWriteStopsAtTheFirstFailureAndRemembersTheFolderForShellOpen) {
  std::filesystem::create_directories(dir_ / "export/3.md");  // a folder where the third file goes
  // One answer per call: a folder where a write fails, one where all succeed, and a cancelled
  // chooser.
  dialogs_->answers = {dir_ / "export", dir_ / "export2", std::nullopt};
  Json files = Json::array();
  for (int i = 1; i <= 5; ++i)
    files.push_back({{"name", std::to_string(i) + ".md"}, {"content", "卡片 " + std::to_string(i)}});
  // Files are written in the order given. The third meets a folder of the same name and ends the
  // call; the first two stay on disk, and 4.md and 5.md are never tried.
  EXPECT_EQ(call("pick_folder_write_texts", {{"title", "匯出"}, {"files", files}}),
            error("write " + (dir_ / "export/3.md") + " failed: Is a directory"));
  EXPECT_EQ(dir_.read("export/1.md"), "卡片 1");
  EXPECT_EQ(dir_.read("export/2.md"), "卡片 2");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "export/4.md"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "export/5.md"));
  // Choosing a folder is not enough to make it openable: after a failed write, shell.open still
  // refuses it.
  EXPECT_EQ(call("shell.open", {{"path", dir_ / "export"}}), error("不允許打開這個位址: " + (dir_ / "export")));

  std::filesystem::create_directories(dir_ / "export2");
  EXPECT_EQ(
      call("pick_folder_write_texts", {{"title", "匯出"}, {"files", Json::parse(R"([["a.md","A"],["b.md","B"]])")}}),
      dir_ / "export2");
  EXPECT_EQ(dir_.read("export2/b.md"), "B");
  // The same request for a folder whose files were all written is admitted, and only this one
  // reaches the launcher.
  EXPECT_EQ(call("shell.open", {{"path", dir_ / "export2"}}), nullptr);
  EXPECT_EQ(launched_, std::vector<std::string>{dir_ / "export2"});
  EXPECT_EQ(call("pick_folder_write_texts", {{"title", "t"}, {"files", Json::array()}}), nullptr);
}

TEST_F(ServicesTest, APickedFolderIsReadableOnlyThroughItsOwnWalkAndOnlyUntilLetGo) {
  // Each of these characters takes three bytes in UTF-8, which is where the sizes of 3 in the
  // listing come from.
  dir_.write("筆記/a.md", "甲");
  dir_.write("筆記/sub/b.markdown", "乙");
  dir_.write("筆記/c.txt", "not asked for");
  dialogs_->answers = {dir_ / "筆記", std::nullopt, dir_ / "筆記"};
  const Json picked = call("pick_import_folder", {{"title", "選擇要匯入的資料夾"}, {"extensions", {"md", "markdown"}}});
  EXPECT_EQ(dialogs_->asked.back(), "folder 選擇要匯入的資料夾");
  // The page learns the folder's name, not where it lies; the file paths start with that name as
  // well.
  EXPECT_EQ(picked["folder"], "筆記");
  EXPECT_EQ(picked["files"], Json::parse(R"([{"path":"筆記/a.md","size":3},{"path":"筆記/sub/b.markdown","size":3}])"));
  // c.txt is in neither list: a file with an extension nobody asked for is left out, not reported
  // as skipped.
  EXPECT_EQ(picked["skipped"], Json::array());
  const Json& grant = picked["grant"];
  // Files are addressed by position in the listing. Asking for five of two gives the two there
  // are, and starting at 2, just past the end, gives an empty list instead of an error.
  EXPECT_EQ(call("read_import_files", {{"grant", grant}, {"from", 0u}, {"count", 5u}}),
            Json::parse(R"([{"b64":")" + encodeBase64("甲") + R"("},{"b64":")" + encodeBase64("乙") + R"("}])"));
  EXPECT_EQ(call("read_import_files", {{"grant", grant}, {"from", 1u}, {"count", 1u}}).size(), 1u);
  EXPECT_EQ(call("read_import_files", {{"grant", grant}, {"from", 2u}, {"count", 1u}}), Json::array());

  // A cancelled chooser keeps the folder granted; a new pick replaces it; letting go ends it.
  EXPECT_EQ(call("pick_import_folder", {{"title", "t"}, {"extensions", {"md"}}}), nullptr);
  EXPECT_EQ(call("read_import_files", {{"grant", grant}, {"from", 0u}, {"count", 1u}}).size(), 1u);
  const Json again = call("pick_import_folder", {{"title", "t"}, {"extensions", {"md"}}})["grant"];
  const Json gone = error("這個資料夾已不能讀取,請重新選擇資料夾");
  // The same folder was picked again, yet the old grant no longer works: a grant belongs to one
  // pick, not to a path.
  EXPECT_EQ(call("read_import_files", {{"grant", grant}, {"from", 0u}, {"count", 1u}}), gone);
  EXPECT_EQ(call("release_import_folder", {{"grant", again}}), nullptr);
  EXPECT_EQ(call("read_import_files", {{"grant", again}, {"from", 0u}, {"count", 1u}}), gone);

  EXPECT_EQ(call("pick_import_folder", {{"title", "t"}, {"extensions", "md"}}),
            error("invalid args `extensions` for command `pick_import_folder`: expected a list of texts"));
  // The three earlier answers are used up by now, so the list is set afresh with a folder that
  // does not exist.
  dialogs_->answers = {dir_ / "missing"};
  EXPECT_EQ(call("pick_import_folder", {{"title", "t"}, {"extensions", {"md"}}}),
            error("讀不到這個資料夾: " + (dir_ / "missing")));
}

TEST_F(ServicesTest, FolderWriteFailsOnANameHoldingNulRatherThanWritingAShorterName) {
  std::filesystem::create_directories(dir_ / "export");
  dialogs_->answers = {dir_ / "export"};
  // Nine bytes with a NUL in the middle. The system's file calls take NUL-ended names, so passing
  // this one on unchecked would create "a.md".
  const std::string name("a.md\0.txt", 9);
  // The message shows the NUL as U+FFFD, so the error text itself holds no NUL.
  EXPECT_EQ(call("pick_folder_write_texts", {{"title", "t"}, {"files", Json::array({{name, "x"}})}}),
            error("write " + (dir_ / "export/a.md\uFFFD.txt") + " failed: Invalid argument"));
  // Neither the full name nor the shortened one was created.
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "export"));
}

TEST_F(ServicesTest, ShellOpenHandsOnlyAdmittedTargetsToTheDesktop) {
  std::filesystem::create_directories(dir_ / "Tavik/vellora");
  // Characters that mean something to a shell are ordinary text in a URL and must arrive
  // unchanged, as the list of launched targets confirms.
  EXPECT_EQ(call("shell.open", {{"path", "https://example.com/?q=$(rm -rf ~)"}}), nullptr);
  EXPECT_EQ(call("shell.open", {{"path", dir_ / "Tavik/vellora"}}), nullptr);
  EXPECT_EQ(call("shell.open", {{"path", "javascript:alert(1)"}}), error("不允許打開這個位址: javascript:alert(1)"));
  // The data folder is admitted but the home folder above it is not, so admission does not spread
  // upwards.
  EXPECT_EQ(call("shell.open", {{"path", dir_.str()}}), error("不允許打開這個位址: " + dir_.str()));
  EXPECT_EQ(launched_, (std::vector<std::string>{"https://example.com/?q=$(rm -rf ~)", dir_ / "Tavik/vellora"}));
}

TEST_F(ServicesTest, TheFolderChooserOffersOneFolder) {
  dialogs_->answers = {dir_ / "chosen", std::nullopt};
  EXPECT_EQ(call("dialog.open", {{"directory", true}, {"multiple", false}, {"title", "選擇資料夾"}}), dir_ / "chosen");
  EXPECT_EQ(call("dialog.open", {{"directory", true}, {"title", "選擇資料夾"}}), nullptr);
  // Refused without opening a chooser, as the two noted questions below show for three calls.
  EXPECT_EQ(call("dialog.open", {{"directory", false}}), error("dialog.open offers one folder only"));
  EXPECT_EQ(dialogs_->asked, (std::vector<std::string>{"folder 選擇資料夾", "folder 選擇資料夾"}));
}

TEST_F(ServicesTest, OneChooserAtATime) {
  // `open` counts the choosers open at this moment, `most` the highest count seen. They are atomic
  // because the calls come from three threads.
  std::atomic<int> open = 0, most = 0;
  dialogs_->whileOpen = [&] {
    most = std::max(most.load(), ++open);
    // Keeps each chooser open long enough for the other two calls to run into it if nothing held
    // them back.
    std::this_thread::sleep_for(30ms);
    --open;
  };
  dialogs_->answers = {std::nullopt, std::nullopt, std::nullopt};
  // The async policy forces a thread of its own for each call. Three different commands are used,
  // so a lock kept per command would not pass.
  auto a = std::async(std::launch::async, [&] { return call("dialog.open", {{"directory", true}}); });
  auto b = std::async(std::launch::async, [&] {
    return call("open_file_dialog_read", {{"title", "t"}, {"filters", Json::array()}});
  });
  auto c = std::async(std::launch::async, [&] {
    return call("save_file_dialog", {{"defaultName", "n"}, {"filters", Json::array()}, {"contentsB64", ""}});
  });
  // All three must have finished before `most` is read. A value of 2 or 3 would mean overlap, and
  // 0 that no chooser had opened.
  a.get(), b.get(), c.get();
  EXPECT_EQ(most, 1);
}

TEST_F(ServicesTest, EndpointKeyCommands) {
  EXPECT_EQ(call("read_endpoint_key"), nullptr);
  // Deleting a key that is not there succeeds, so a caller need not check first.
  EXPECT_EQ(call("delete_endpoint_key"), nullptr);
  EXPECT_EQ(call("store_endpoint_key", {{"key", ""}}), error("API Key 不能是空的"));
  // The length is given so that the NUL stays in the text. Storing such a key could cut it short
  // wherever it is handled as a C string.
  EXPECT_EQ(call("store_endpoint_key", {{"key", std::string("sk-1\0x", 6)}}), error("API Key 不能含有 NUL 字元"));
  // Still null: neither refused key was stored.
  EXPECT_EQ(call("read_endpoint_key"), nullptr);
  // Empty braces make a null JSON value here, not an empty object, and it is reported as a missing
  // key. The last "key" in the message is the argument's name.
  EXPECT_EQ(
      call("store_endpoint_key", {}),
      error(
          "invalid args `key` for command `store_endpoint_key`: command store_endpoint_key missing required key key"));
  EXPECT_EQ(call("store_endpoint_key", {{"key", "sk-1"}}), nullptr);
  EXPECT_EQ(call("read_endpoint_key"), "sk-1");
  EXPECT_EQ(call("delete_endpoint_key"), nullptr);
  EXPECT_EQ(call("read_endpoint_key"), nullptr);
}

TEST_F(ServicesTest, SystemAccentAnswersAPaletteOrNullAndNeverRejects) {
  EXPECT_EQ(call("system_accent", {{"any", "thing"}}), nullptr);
  // 120 and 212 out of 255 are 78 and d4 in hex, hence #0078d4.
  accent_ = [] { return std::optional<Rgb>(Rgb{0, 120 / 255.0, 212 / 255.0}); };
  EXPECT_EQ(call("system_accent")["accent"], "#0078d4");
  // A failing source counts as having no accent: the exception is swallowed and the page gets null
  // instead of an error.
  accent_ = []() -> std::optional<Rgb> { throw std::runtime_error("D-Bus gone"); };
  EXPECT_EQ(call("system_accent"), nullptr);
}

TEST_F(ServicesTest, EventsReachTheirListenersOnly) {
  const Json id = call("event.listen", {{"event", "close-requested"}, {"handler", "__CHANNEL__:1"}});
  ASSERT_TRUE(id.is_number_unsigned());
  // Nobody listens to this event, so the exact comparison below would fail if it reached the
  // channel.
  call("event.emit", {{"event", "other"}, {"payload", 1}});
  // Sent through the hub directly, as host code would, while the next one comes from the page's
  // side. Both must reach the same listener, in this order.
  events_.emit("close-requested", nullptr);
  call("event.emit_to", {{"target", "main"}, {"event", "close-requested"}, {"payload", 2}});
  EXPECT_EQ(channel_->messages, (std::vector<Json>{{{"event", "close-requested"}, {"id", id}, {"payload", nullptr}},
                                                   {{"event", "close-requested"}, {"id", id}, {"payload", 2}}}));
  // Takes the event's name as well as the id. Afterwards the hub reports no listeners, so the
  // entry is really gone and not merely silent.
  call("event.unlisten", {{"event", "close-requested"}, {"eventId", id}});
  EXPECT_FALSE(events_.hasListeners("close-requested"));
  EXPECT_EQ(call("event.listen", {{"event", "a b"}, {"handler", "__CHANNEL__:1"}}), error("invalid event name: a b"));
}

TEST_F(ServicesTest, WindowCommandsNeedTheWindow) {
  // The fixture never gives host_ a window, so a granted command gets through the permission check
  // and fails only here.
  EXPECT_EQ(call("window.destroy"), error("window main not found"));
  // There is no window in this call either, yet the complaint is about the theme: the argument is
  // checked first.
  EXPECT_EQ(call("window.set_theme", {{"theme", "purple"}}), error("unknown theme: purple"));
}

TEST_F(ServicesTest, HttpRequestsGoThroughTheScopeAndStreamTheBody) {
  // Echoes method, body and one header, so a single answer shows that all three arrived. /away
  // sends the client on to a plain http address on another host.
  TestHttpServer server([](const TestRequest& request, const TestConnection& c) {
    if (request.path == "/away") return c.redirect(302, "http://nas.lan.invalid/");
    c.respond(201, "Created", "X-Echo: " + request.headers.at("x-echo") + "\r\n", request.method + " " + request.body);
  });
  // Only prepares the request and answers its id. http.fetch_send then gives the head, and
  // http.fetch_read_body the body piece by piece, all under the same id.
  const Json rid = call("http.fetch", {{"method", "POST"},
                                       {"url", server.url("/v1")},
                                       {"headers", Json::array({Json::array({"X-Echo", "caf\u00e9"})})},
                                       {"body", encodeBase64("{\"a\":1}")}});
  ASSERT_TRUE(rid.is_number_unsigned()) << rid;
  const Json head = call("http.fetch_send", {{"rid", rid}});
  EXPECT_EQ(head["status"], 201);
  EXPECT_EQ(head["statusText"], "Created");
  EXPECT_EQ(head["url"], server.url("/v1"));
  // Searched for rather than compared by position, since the answer carries other headers too. The
  // accented letter must survive the trip in both directions.
  EXPECT_TRUE(std::find(head["headers"].begin(), head["headers"].end(), Json{"X-Echo", "caf\u00e9"}) !=
              head["headers"].end());
  std::string body;
  // Each piece is base64 of its own and null marks the end. An error object is not null and makes
  // get throw, so a failure cannot keep the loop going.
  for (Json piece; !(piece = call("http.fetch_read_body", {{"rid", rid}})).is_null();)
    body += decodeBase64(piece.get<std::string>());
  EXPECT_EQ(body, "POST {\"a\":1}");
  // Reading to the end also drops the request, so its id is unknown from then on.
  EXPECT_EQ(call("http.fetch_read_body", {{"rid", rid}}), error("unknown HTTP request " + rid.dump()));

  EXPECT_EQ(call("http.fetch", {{"method", "GET"}, {"url", "http://nas.lan.invalid/"}}),
            error("不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/"));
  // The first address is local and accepted, so fetch succeeds. The redirect's target goes through
  // the same rule, and the refusal therefore appears only when the request is sent.
  const Json away = call("http.fetch", {{"method", "GET"}, {"url", server.url("/away")}});
  EXPECT_EQ(call("http.fetch_send", {{"rid", away}}),
            error("不允許連線到這個網址(只能用 https,或本機的 http): http://nas.lan.invalid/"));
  EXPECT_EQ(call("http.fetch",
                 {{"method", "GET"}, {"url", server.url("/")}, {"headers", Json::array({Json::array({"a", 1})})}}),
            error("invalid args `headers` for command `http.fetch`: expected [name, value] pairs"));
  // A header value is not free text: é (U+00E9) passed above, while 卡 (U+5361) is refused before
  // anything is sent.
  EXPECT_EQ(call("http.fetch",
                 {{"method", "GET"}, {"url", server.url("/")}, {"headers", Json::array({Json::array({"X-A", "卡"})})}}),
            error("不合法的 HTTP 標頭: X-A"));
  EXPECT_EQ(call("http.fetch", {{"method", "GET"}, {"url", server.url("/")}, {"body", "a"}}),
            error("base64 decode failed: length 1 is not a multiple of 4"));
}

TEST_F(ServicesTest, CancellingAnHttpRequestFailsItsPendingRead) {
  TestHttpServer server([](const TestRequest&, const TestConnection& c) {
    // Announces 100 bytes and sends none, so the head arrives but a read of the body has nothing
    // to return and must wait.
    c.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    c.waitForClose(5000);
  });
  const Json rid = call("http.fetch", {{"method", "GET"}, {"url", server.url("/")}});
  call("http.fetch_send", {{"rid", rid}});
  std::promise<void> reading;
  // On a thread of its own, because the read blocks until the cancel below, which comes from this
  // one.
  auto pending = std::async(std::launch::async, [&] {
    reading.set_value();
    return call("http.fetch_read_body", {{"rid", rid}});
  });
  // A read that began after the cancel would find no request at all, so let it reach its wait first.
  reading.get_future().wait();
  // Still waiting after 300 ms, so the error that follows comes from the cancel and not from the
  // read failing by itself.
  EXPECT_EQ(pending.wait_for(300ms), std::future_status::timeout);
  EXPECT_EQ(call("http.fetch_cancel_body", {{"rid", rid}}), nullptr);
  EXPECT_EQ(pending.get(), error("request cancelled"));
  EXPECT_EQ(call("http.fetch_cancel", {{"rid", rid}}), nullptr);  // already gone: fine
}

}  // namespace
}  // namespace tavik::services
