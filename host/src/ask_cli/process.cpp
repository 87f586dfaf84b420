/*
 * Starts a tool on three pipes and later kills whatever it has started. spawnChild resolves the
 * program itself, sets up the child's descriptors, signals and environment, and hands the host
 * ends of the pipes to the caller in UniqueFd objects, which own them from then on. The new
 * session makes the tool's pid its group and session id as well, and killTree depends on that to
 * find the members in /proc. killTree may run only while the pid is not yet reaped, since it
 * signals by number.
 */
#include "ask_cli/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <system_error>
#include <unordered_map>

#include "ask_cli/locate.hpp"

extern char** environ;

namespace tavik::ask_cli {
namespace {

[[noreturn]] void throwErrno(int error) { throw std::system_error(error, std::system_category()); }

// Pipe ends at 0..2 would be overwritten by the child's own dup2s, so they are moved above.
UniqueFd aboveStdio(int fd) {
  if (fd > 2) return UniqueFd(fd);
  UniqueFd original(fd);
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved < 0) throwErrno(errno);
  return UniqueFd(moved);
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe makePipe() {
  int fds[2];
  // Close-on-exec keeps these ends out of other tools started meanwhile; a stray copy of a write
  // end would hold back end-of-file from its reader. The dup2 copies at 0..2 do not carry the flag
  // and stay open in the child.
  if (::pipe2(fds, O_CLOEXEC) != 0) throwErrno(errno);
  UniqueFd readEnd(fds[0]);
  UniqueFd writeEnd(fds[1]);
  Pipe pipe;
  pipe.read = aboveStdio(readEnd.release());
  pipe.write = aboveStdio(writeEnd.release());
  return pipe;
}

struct FileActions {
  posix_spawn_file_actions_t value;
  FileActions() { posix_spawn_file_actions_init(&value); }
  ~FileActions() { posix_spawn_file_actions_destroy(&value); }
};

struct SpawnAttr {
  posix_spawnattr_t value;
  SpawnAttr() { posix_spawnattr_init(&value); }
  ~SpawnAttr() { posix_spawnattr_destroy(&value); }
};

bool isRemoved(const char* entry, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    // The '=' check spares longer names: removing PATH leaves PATHEXT=x alone. An equal prefix
    // means the entry has at least that many characters, so the index reaches its terminator at
    // most.
    if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') return true;
  }
  return false;
}

std::optional<std::string> pathVar() {
  const char* value = std::getenv("PATH");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

struct ProcInfo {
  pid_t ppid;
  pid_t pgrp;
  pid_t session;
};

std::unordered_map<pid_t, ProcInfo> listProcesses() {
  std::unordered_map<pid_t, ProcInfo> processes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const auto name = it->path().filename().string();
    char* end = nullptr;
    const long pid = std::strtol(name.c_str(), &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream statFile(it->path() / "stat");
    std::string stat;
    if (!std::getline(statFile, stat)) continue;
    // The command name in brackets may hold anything, so the fields are read after its last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0, pgrp = 0, session = 0;
    // For "12 (a) b) S 1 12 12" this reads state S, parent 1, group 12 and session 12.
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d %d", &state, &ppid, &pgrp, &session) != 4) continue;
    processes[static_cast<pid_t>(pid)] = ProcInfo{ppid, pgrp, session};
  }
  return processes;
}

// The tool, its group and session, and all their descendants as /proc shows them now.
std::set<pid_t> treeMembers(pid_t root) {
  const auto processes = listProcesses();
  std::unordered_multimap<pid_t, pid_t> children;
  std::vector<pid_t> pending{root};
  for (const auto& [pid, info] : processes) {
    children.emplace(info.ppid, pid);
    // A member whose parent has exited is no longer below the tool by parent id, but its group or
    // session still gives it away.
    if (info.pgrp == root || info.session == root) pending.push_back(pid);
  }
  std::set<pid_t> members;
  const pid_t self = ::getpid();
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    // Leaves out init and the host itself; a failed insert means the pid was handled already,
    // which keeps the walk finite.
    if (pid <= 1 || pid == self || !members.insert(pid).second) continue;
    const auto [first, last] = children.equal_range(pid);
    for (auto it = first; it != last; ++it) pending.push_back(it->second);
  }
  return members;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

SpawnedChild spawnChild(const SpawnRequest& request) {
  const auto program = resolveProgram(request.program, pathVar());
  if (!program) throwErrno(ENOENT);

  Pipe in = makePipe();
  Pipe out = makePipe();
  Pipe err = makePipe();

  FileActions actions;
  posix_spawn_file_actions_adddup2(&actions.value, in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions.value, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions.value, err.write.get(), STDERR_FILENO);
  if (request.workDir) posix_spawn_file_actions_addchdir_np(&actions.value, request.workDir->c_str());

  // The host ignores SIGPIPE and its threads may block signals; the tool starts with neither.
  SpawnAttr attr;
  sigset_t none, pipeOnly;
  sigemptyset(&none);
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  posix_spawnattr_setsigmask(&attr.value, &none);
  posix_spawnattr_setsigdefault(&attr.value, &pipeOnly);
  // The mask and the default set above take effect only with their flags.
  posix_spawnattr_setflags(&attr.value, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!isRemoved(*entry, request.removedEnv)) envp.push_back(*entry);
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error instead of setting errno, and argv and envp only borrow strings
  // that live through the call.
  const int rc = ::posix_spawn(&pid, program->c_str(), &actions.value, &attr.value, argv.data(), envp.data());
  if (rc != 0) throwErrno(rc);
  // The child's ends close as the Pipe locals go, so reading stdout reaches its end once the last
  // process holding it is gone.
  return SpawnedChild{pid, std::move(in.write), std::move(out.read), std::move(err.read)};
}

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

std::optional<std::string> killTree(pid_t pid) {
  std::set<pid_t> stopped{pid};
  ::kill(pid, SIGSTOP);
  // A stopped process cannot fork, but one may have forked just before its stop, so the scan
  // repeats until it adds nobody.
  for (bool grew = true; grew;) {
    grew = false;
    for (pid_t member : treeMembers(pid)) {
      if (stopped.insert(member).second) {
        ::kill(member, SIGSTOP);
        grew = true;
      }
    }
  }
  // SIGKILL ends stopped processes too. errno is taken at once because the kills below may
  // overwrite it; those reach the members that left the group.
  const int groupError = ::kill(-pid, SIGKILL) == 0 ? 0 : errno;
  for (pid_t member : stopped) ::kill(member, SIGKILL);
  if (groupError != 0 && groupError != ESRCH)
    return "kill process group " + std::to_string(pid) + " failed: " + std::system_category().message(groupError);
  return std::nullopt;
}

int exitCodeOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // A tool killed by SIGKILL, signal 9, reports 137; SIGTERM, 15, gives 143.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return waitStatus;
}

}  // namespace tavik::ask_cli
