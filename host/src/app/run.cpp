#include "app/run.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "lib/app_config.hpp"
#include "lib/assets.hpp"
#include "lib/bootstrap.hpp"
#include "lib/content_policy.hpp"
#include "lib/host_context.hpp"
#include "lib/lifecycle.hpp"
#include "lib/page_bridge.hpp"
#include "lib/task_pool.hpp"
#ifdef TAVIK_HAS_ASK_CLI
#include "ask_cli/commands.hpp"
#endif

namespace tavik {
namespace {

constexpr const char* kMessageHandler = "tavik";
#ifdef TAVIK_DEV_SERVER
constexpr const char* kDevServer = "http://localhost:5173";
#endif

// The compiled configuration: the asset table and the policy of the page's HTML.
struct Configuration {
  AssetTable assets;
  std::string policy;
};

Configuration buildConfiguration(const std::vector<std::string>& extraConnectSources) {
#ifdef TAVIK_DEV_SERVER
  Policy policy = developmentPolicy();
#else
  Policy policy = productionPolicy();
#endif
  for (Directive& directive : policy) {
    if (directive.name == "connect-src") {
      directive.sources.insert(directive.sources.end(), extraConnectSources.begin(), extraConnectSources.end());
    }
  }
  // No hashes: the bootstrap is a user script, which the page's policy does not govern, and the
  // start page has no inline script of its own.
  return {AssetTable(embeddedAssets()), policyHeader(policy)};
}

// Builds the configuration on a thread of its own with an 8 MiB stack, never on the main thread.
Configuration buildOnStartupThread(const std::vector<std::string>& extraConnectSources) {
  struct Job {
    const std::vector<std::string>& extraConnectSources;
    std::optional<Configuration> result;
    std::exception_ptr error;
  } job{.extraConnectSources = extraConnectSources, .result = {}, .error = {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, std::size_t{8} * 1024 * 1024);
  pthread_t thread{};
  if (!failed) {
    failed = pthread_create(
        &thread, &attributes,
        [](void* data) -> void* {
          pthread_setname_np(pthread_self(), "config-builder");
          auto* job = static_cast<Job*>(data);
          try {
            job->result.emplace(buildConfiguration(job->extraConnectSources));
          } catch (...) {
            job->error = std::current_exception();
          }
          return nullptr;
        },
        &job);
  }
  pthread_attr_destroy(&attributes);
  if (failed)
    throw platform::StartupError("unable to create thread with 8MiB stack: " + std::generic_category().message(failed));
  pthread_join(thread, nullptr);
  if (job.error) {
    try {
      std::rethrow_exception(job.error);
    } catch (const std::exception& error) {
      throw platform::StartupError(std::string("building the compiled configuration failed during creation: ") +
                                   error.what());
    }
  }
  return std::move(*job.result);
}

// The secret that tells the bootstrap's calls from those of frames it was not injected into.
std::string randomToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", random());
    token += part;
  }
  return token;
}

}  // namespace

int run(const RunExtensions& extensions) {
  std::unique_ptr<platform::App> app;
  EventHub events;
  [[maybe_unused]] HostContext host{events};
  const std::string token = randomToken();
  auto pool = std::make_unique<TaskPool>();
  Dispatcher dispatcher([&pool](std::function<void()> job) { pool->submit(std::move(job)); });
  PageBridge bridge(
      dispatcher, token, [&app](std::function<void()> job) { app->post(std::move(job)); },
      [&app](const std::string& script) { app->evaluateScript(script); });
  std::optional<Configuration> configuration;
  try {
    // 1-2: the builder, with the single-instance rule.
    platform::AppSetup setup;
    setup.window = config::mainWindow();
    setup.applicationId = config::kIdentifier;
    setup.webViewFolder = config::kWebViewFolder;
    setup.scheme = config::kScheme;
    setup.host = config::kHost;
    setup.onSecondLaunch = handleSecondLaunch;
    setup.onExitRequest = handleExitRequest;
    // 3-6: the services, then 7: the program's own commands.
#ifdef TAVIK_HAS_SERVICES
    host.instanceAddress = platform::instanceAddress(config::kIdentifier);
    host.reachInstance = platform::reachInstance;
    host.fileDialogs = extensions.fileDialogs ? extensions.fileDialogs() : platform::createNativeFileDialogs();
    registerServices(dispatcher, host);
#endif
#ifdef TAVIK_HAS_ASK_CLI
    registerAskCliCommands(dispatcher);
#endif
    if (extensions.addCommands) extensions.addCommands(dispatcher);
    setup.bootstrapScript = bootstrapScript(token, kMessageHandler);
    setup.messageHandler = kMessageHandler;
    setup.onMessage = [&bridge](const std::string& message, bool fromAppPage, std::function<void(std::string)> reply) {
      bridge.handleMessage(message, fromAppPage, std::move(reply));
    };
    setup.onCloseRequested = [&events](platform::Window& window) { handleCloseRequest(window, events); };
    setup.onPageReset = [&events, &bridge] {
      events.clear();
      bridge.reset();
    };
    setup.onExternalLink = [&dispatcher](const std::string& url) {
      dispatcher.dispatch("shell.open", {{"path", url}}, {}, [url](const Answer& answer) {
        if (!answer.ok) std::cerr << "[host] link " << url << " not opened: " << answer.error << '\n';
      });
    };

    // 8: the compiled configuration, on the start-up thread.
    configuration.emplace(buildOnStartupThread(extensions.connectSources));
#ifdef TAVIK_DEV_SERVER
    setup.serve = [policy = configuration->policy](const std::string& path, platform::Respond respond) {
      platform::fetchFromDevServer(kDevServer + path, [policy, respond](platform::PageResponse response) {
        attachPolicy(response, policy);
        respond(std::move(response));
      });
    };
#else
    // Decompressing the larger assets would stall the event loop, so it happens on the pool.
    setup.serve = [&](const std::string& path, const platform::Respond& respond) {
      pool->submit([&, path, respond] {
        platform::PageResponse response = serveAsset(configuration->assets, path, configuration->policy);
        app->post([respond, response = std::move(response)]() mutable { respond(std::move(response)); });
      });
    };
#endif

    // 9: the application with window `main`.
    app = platform::createApp(std::move(setup));
    if (!app) return 0;  // another instance runs and was brought forward
    host.app = app.get();
    if (extensions.appBuilt) extensions.appBuilt(*app);
  } catch (const platform::StartupError& error) {
    std::cerr << "tavik: " << error.what() << '\n';
    return kStartupFailureExitCode;
  } catch (const std::exception& error) {
    std::cerr << "tavik: building the application failed: " << error.what() << '\n';
    return kStartupFailureExitCode;
  }

  // 10: the event loop, until the last window is gone.
  app->run(config::kStartUrl);
#ifdef TAVIK_HAS_SERVICES
  stopServices();
#endif
#ifdef TAVIK_HAS_ASK_CLI
  stopAskCliRuns();
#endif
  pool.reset();
  return 0;
}

}  // namespace tavik
