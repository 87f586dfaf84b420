#pragma once
// The running instance's side of the single-instance rule: later launches connect to the lock's
// socket and send a notice, which is read to its end before `onNotice` runs on the main thread.
#include <functional>
#include <string>

namespace tavik::platform {

void listenForLaunchNotices(int listenFd, std::function<void()> onNotice);

// What a later launch tells the running instance: its working folder and arguments, as JSON.
std::string launchNotice();

}  // namespace tavik::platform
