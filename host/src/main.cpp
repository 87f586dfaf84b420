// The process entry does nothing but run the host on the main thread.
#include "app/run.hpp"
#ifdef TAVIK_TEST_HOOKS
#include "platform/linux/test_hooks.hpp"
#endif

int main() {
#ifdef TAVIK_TEST_HOOKS
  return tavik::run({.addCommands = tavik::addTestCommands,
                     .appBuilt = tavik::installTestHooks,
                     .fileDialogs = tavik::testFileDialogs,
                     .connectSources = {tavik::kTestConnectSource}});
#else
  return tavik::run();
#endif
}
