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

#include "ask_cli/commands.hpp"
#include "lib/app_config.hpp"
#include "lib/assets.hpp"
#include "lib/bootstrap.hpp"
#include "lib/content_policy.hpp"
#include "lib/host_context.hpp"
#include "lib/lifecycle.hpp"
#include "lib/page_bridge.hpp"
#include "lib/task_pool.hpp"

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

#ifndef TAVIK_DEV_SERVER
// Answers on the task pool: whatever fails answers the request with an error, never ends the program.
platform::PageResponse serveFromPool(const Configuration& configuration, const std::string& path) {
  try {
    return serveAsset(configuration.assets, path, configuration.policy);
  } catch (const std::exception& error) {
    return {.status = 500, .contentType = "text/plain", .body = error.what(), .headers = {}};
  }
}
#endif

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
  HostContext host{.events = events,
                   .app = nullptr,
                   .fileDialogs = nullptr,
                   .instanceAddress = platform::instanceAddress(config::kIdentifier),
                   .reachInstance = platform::reachInstance};
  const std::string token = randomToken();
  auto pool = std::make_unique<TaskPool>();
  Dispatcher dispatcher([&pool](std::function<void()> job) { pool->submit(std::move(job)); });
  PageBridge bridge(
      dispatcher, token, [&app](std::function<void()> job) { app->post(std::move(job)); },
      [&app](const std::string& script) { app->evaluateScript(script); });
  std::optional<Configuration> configuration;
  try {
    // The window and the single-instance rule: createApp takes the lock before any window shows.
    platform::AppSetup setup;
    setup.window = config::mainWindow();
    setup.applicationId = config::kIdentifier;
    setup.webViewFolder = config::kWebViewFolder;
    setup.scheme = config::kScheme;
    setup.host = config::kHost;
    setup.onSecondLaunch = handleSecondLaunch;
    setup.onExitRequest = handleExitRequest;
    // Every command is in place before the page can load, so its first call finds them all.
    if (extensions.fileDialogs) host.fileDialogs = extensions.fileDialogs();
    if (!host.fileDialogs) {
      host.fileDialogs =
          platform::createNativeFileDialogs([&app] { return app ? app->window(config::kMainWindow) : nullptr; });
    }
    registerServices(dispatcher, host);
    registerAskCliCommands(dispatcher);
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

    // Ready before the window exists, since the window's first request is answered from it.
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
        platform::PageResponse response = serveFromPool(*configuration, path);
        app->post([respond, response = std::move(response)]() mutable { respond(std::move(response)); });
      });
    };
#endif

    // Last: once the window exists the page loads and calls in.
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

  app->run(config::kStartUrl);
  // The loop is over: what commands still wait on (a chooser, a request, a tool run) is cancelled, so
  // that the pool's workers can finish.
  stopServices();
  stopAskCliRuns();
  pool.reset();
  return 0;
}

}  // namespace tavik
