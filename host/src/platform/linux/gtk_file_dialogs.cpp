// GTK's native file chooser behind platform/file_dialogs.hpp.
#include <gtk/gtk.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <variant>

#include "platform/file_dialogs.hpp"
#include "platform/linux/glib_ptr.hpp"
#include "platform/linux/main_window.hpp"

namespace tavik::platform {
namespace {

using Answer = std::variant<std::monostate, std::string, NotAPathError>;  // cancelled, path, no path

// One chooser call, shared by the waiting worker and the main loop. The worker fills it in before
// queueing it; after that the main thread reads it and fulfils `answer` once.
struct Request {
  std::function<Window*()> parent;
  GtkFileChooserAction action;
  std::string title;
  std::string defaultName;
  std::vector<FileTypeFilter> filters;
  std::promise<Answer> answer;
};

// GTK matches patterns case-sensitively; "*.[zZ][iI][pP]" accepts "A.ZIP" as well.
std::string caselessPattern(const std::string& extension) {
  std::string pattern = "*.";
  // unsigned char keeps bytes above 127 from reaching isalpha() as negative values, which it does
  // not accept. "7z" gives "*.7[zZ]".
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(c));
      pattern += static_cast<char>(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      pattern += '[';  // taken literally
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

// The chooser's side holds its own reference: a caller that stopped waiting may be gone.
using Shared = std::shared_ptr<Request>;

// Ends one dialog on the main thread. It takes over the Shared that choose() allocated; if the
// caller has stopped waiting, that is the last reference and the request goes with it.
void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
  std::unique_ptr<Shared> shared(static_cast<Shared*>(data));
  const GObjectPtr<GtkNativeDialog> owned(dialog);  // the reference show() made
  Request* request = shared->get();
  // Stays at monostate, meaning cancelled, for any response but ACCEPT.
  Answer answer;
  if (response == GTK_RESPONSE_ACCEPT) {
    const GObjectPtr<GFile> file(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
    // Null for a location without a local path, such as some network places; its address then goes
    // into the error instead.
    const GCharPtr path(file ? g_file_get_path(file.get()) : nullptr);
    if (path) {
      answer = std::string(path.get());
    } else {
      const GCharPtr uri(file ? g_file_get_uri(file.get()) : nullptr);
      answer = NotAPathError(std::string("所選的項目不是本機的檔案路徑: ") + (uri ? uri.get() : "(none)"));
    }
  }
  request->answer.set_value(std::move(answer));
}

// Runs once from the main loop, so `parent` is called there and not on the worker. It returns as
// soon as the dialog is up; onResponse() delivers the answer and frees `data`.
gboolean show(gpointer data) {
  Request* request = static_cast<Shared*>(data)->get();
  const bool save = request->action == GTK_FILE_CHOOSER_ACTION_SAVE;
  const char* accept = save ? "儲存" : request->action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "選擇" : "開啟";
  // A missing parent, or one of another Window type, just gives a chooser without a parent window.
  auto* window = dynamic_cast<GtkWindowHandle*>(request->parent ? request->parent() : nullptr);
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(request->title.empty() ? nullptr : request->title.c_str(),
                                  window ? window->gtkWindow() : nullptr, request->action, accept, "取消");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request->defaultName.c_str());
  }
  for (const auto& filter : request->filters) {
    // The new filter is a floating reference, which gtk_file_chooser_add_filter() below takes
    // over.
    GtkFileFilter* gtkFilter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtkFilter, caselessPattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtkFilter);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), data);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

class GtkFileDialogs : public FileDialogs {
 public:
  explicit GtkFileDialogs(std::function<Window*()> parent) : parent_(std::move(parent)) {}

  // Makes waiting calls return nullopt within about 100 ms and later ones at once; a chooser
  // already open is not closed by it.
  void stop() override { stopped_ = true; }

  std::optional<std::string> saveFile(const std::string& defaultName,
                                      const std::vector<FileTypeFilter>& filters) override {
    return choose({parent_, GTK_FILE_CHOOSER_ACTION_SAVE, "", defaultName, filters, {}});
  }
  std::optional<std::string> openFile(const std::string& title, const std::vector<FileTypeFilter>& filters) override {
    return choose({parent_, GTK_FILE_CHOOSER_ACTION_OPEN, title, "", filters, {}});
  }
  std::optional<std::string> pickFolder(const std::string& title) override {
    return choose({parent_, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, title, "", {}, {}});
  }

 private:
  // Blocks the calling thread until the chooser answers or stop() is called. It must not run on
  // the main thread: that would hold up the very loop that has to show the chooser.
  std::optional<std::string> choose(Request request) {
    auto shared = std::make_shared<Request>(std::move(request));
    // Taken before queueing, while no other thread can touch the promise.
    std::future<Answer> answer = shared->answer.get_future();
    if (stopped_) return std::nullopt;
    // Always queued on the main loop, never run on this thread, even when no loop runs any more.
    g_idle_add(show, new Shared(shared));
    // Once the event loop has ended no chooser will answer, and a worker that waited on would keep
    // the program from ending.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      if (stopped_) return std::nullopt;
    }
    Answer result = answer.get();
    // The error travelled as a value, so it is thrown here on the caller's thread and not inside a
    // GTK callback.
    if (auto* error = std::get_if<NotAPathError>(&result)) throw *error;
    if (auto* path = std::get_if<std::string>(&result)) return std::move(*path);
    return std::nullopt;
  }

  const std::function<Window*()> parent_;
  // Written by stop() while workers poll it, hence atomic.
  std::atomic<bool> stopped_ = false;
};

}  // namespace

std::unique_ptr<FileDialogs> createNativeFileDialogs(std::function<Window*()> parent) {
  return std::make_unique<GtkFileDialogs>(std::move(parent));
}

}  // namespace tavik::platform
