// Streams 10 MiB through a fake claude and reports throughput and the latency from the tool's first
// write to the first chunk on the channel. The channel serialises every event to JSON, as the page
// bridge does, and checks that the output arrives whole and in order.
//
// The binary is its own fake tool: started under the name "claude" it writes the output instead.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "ask_cli/cli_run.hpp"

namespace {
namespace fs = std::filesystem;
using tavik::Json;

constexpr std::size_t kOutputBytes = 10 * 1024 * 1024;
constexpr int kRounds = 5;

// CLOCK_MONOTONIC is shared by all processes on the machine, so a time taken in the fake tool can
// be subtracted from one taken here.
std::int64_t nowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Mixed one-, two-, three- and four-byte characters, so reads keep cutting characters apart.
std::string expectedOutput() {
  // The line is 31 bytes long, so full 1024-byte reads (33 lines and one byte) each end one byte
  // further into it.
  const std::string line = "卡片 card ü 😀 0123456789\n";
  std::string out;
  out.reserve(kOutputBytes + line.size());
  while (out.size() + line.size() <= kOutputBytes) out += line;
  // Pads to the exact size: 338250 whole lines make 10485750 bytes, so ten x follow.
  out.append(kOutputBytes - out.size(), 'x');
  return out;
}

int actAsTool() {
  // Reading to the end of input lets runCli finish writing the prompt, and keeps that out of the
  // measured time.
  std::string prompt((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string out = expectedOutput();
  const std::int64_t firstWrite = nowNs();
  for (std::size_t at = 0; at < out.size();) {
    // A pipe may take less than asked, so the next write starts after the n bytes accepted.
    const ssize_t n = ::write(STDOUT_FILENO, out.data() + at, std::min<std::size_t>(64 * 1024, out.size() - at));
    if (n <= 0) return 1;
    at += static_cast<std::size_t>(n);
  }
  // Stored before the exit, which runCli waits for, so runOnce finds the time of its own round.
  std::ofstream(fs::path(std::getenv("HOME")) / "first-write-ns") << firstWrite;
  return 0;
}

class TimedChannel : public tavik::Channel {
 public:
  void send(const Json& message) override {
    // Serialised before the clock is read, so the cost of dump counts in both measurements.
    const std::string wire = message.dump();  // what the page bridge would carry
    std::lock_guard lock(mutex_);
    if (message["kind"] == "chunk") {
      if (chunks_ == 0) firstChunkNs_ = nowNs();
      lastChunkNs_ = nowNs();
      ++chunks_;
      output_ += message["data"].get<std::string>();
    } else {
      terminal_.push_back(message);
    }
    wireBytes_ += wire.size();
  }

  std::mutex mutex_;
  std::string output_;
  std::vector<Json> terminal_;
  std::size_t chunks_ = 0;
  std::size_t wireBytes_ = 0;
  std::int64_t firstChunkNs_ = 0;
  std::int64_t lastChunkNs_ = 0;
};

struct Round {
  double megabytesPerSecond;
  double firstChunkMs;
  std::size_t chunks;
  bool intact;
};

Round runOnce(const fs::path& home, const std::string& expected) {
  TimedChannel channel;
  // The request id can be the same in each round because runCli removes it from the registry
  // before it returns.
  const auto failure = tavik::ask_cli::runCli({"claude", std::nullopt, "bench", "bench"}, channel);
  std::int64_t firstWrite = 0;
  std::ifstream(home / "first-write-ns") >> firstWrite;
  const bool intact = !failure && channel.output_ == expected && channel.terminal_.size() == 1 &&
                      channel.terminal_[0] == Json{{"kind", "done"}, {"exit_code", 0}};
  // Runs from the tool's first write to the last chunk, leaving out process start: 10.49 MB in 0.1
  // s gives about 105 MB/s.
  const double seconds = static_cast<double>(channel.lastChunkNs_ - firstWrite) / 1e9;
  return Round{static_cast<double>(expected.size()) / 1e6 / seconds,
               static_cast<double>(channel.firstChunkNs_ - firstWrite) / 1e6, channel.chunks_, intact};
}

// Sorts its own copy and needs at least one value; five rounds give index 2, the true middle.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int, char** argv) {
  // Must come first: the child would otherwise run the benchmark again instead of producing
  // output.
  if (fs::path(argv[0]).filename() == "claude") return actAsTool();

  char pattern[] = "/tmp/tavik-askcli-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    std::perror("ask_cli bench: mkdtemp");
    return 1;
  }
  const fs::path home = pattern;
  fs::create_directories(home / ".local/bin");
  // The link needs the resolved path, as /proc/self/exe would point to whichever process follows
  // it.
  fs::create_symlink(fs::canonical("/proc/self/exe"), home / ".local/bin/claude");
  ::setenv("HOME", home.c_str(), 1);

  const std::string expected = expectedOutput();
  std::vector<double> throughput, latency;
  bool allIntact = true;
  std::cout << "ask_cli: 10 MiB through a fake claude into a C++ channel that JSON-serialises each event\n";
  for (int i = 1; i <= kRounds; ++i) {
    const auto round = runOnce(home, expected);
    allIntact = allIntact && round.intact;
    throughput.push_back(round.megabytesPerSecond);
    latency.push_back(round.firstChunkMs);
    std::printf("round %d: %.1f MB/s, first chunk %.3f ms, %zu chunks, output %s\n", i, round.megabytesPerSecond,
                round.firstChunkMs, round.chunks, round.intact ? "intact" : "LOST OR REORDERED");
  }
  const double mbps = median(throughput);
  const double ms = median(latency);
  std::printf("median: %.1f MB/s (target >= 10), first chunk %.3f ms (target < 5): %s\n", mbps, ms,
              allIntact && mbps >= 10 && ms < 5 ? "met" : "NOT MET");
  fs::remove_all(home);
  // Past the setup, the exit code reflects only whether the output was whole; missed speed targets
  // are just printed.
  return allIntact ? 0 : 1;
}
