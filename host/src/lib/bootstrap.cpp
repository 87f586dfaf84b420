#include "bootstrap.hpp"

#include "command.hpp"

namespace tavik {
namespace {

// Kept in a closure so that page scripts cannot reach or swap what the bridge uses.
constexpr const char* kScript = R"js((() => {
  'use strict';
  const handler = window.webkit.messageHandlers[HANDLER];
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  // Well-formed JSON.stringify escapes only lone surrogates as \udXXX (pairs stay as characters);
  // the host's JSON reader refuses them, so they become U+FFFD. Escaped backslashes are skipped.
  const loneSurrogate = /(?<!\\)((?:\\\\)*)\\ud[89a-f][0-9a-f]{2}/gi;
  const channels = new Map();
  let nextChannel = 1;
  const bridge = Object.freeze({
    invoke(cmd, args) {
      let text;
      try {
        text = stringify({ token: TOKEN, cmd, args: args ?? {} }).replace(loneSurrogate, '$1\\ufffd');
      } catch (error) {
        return Promise.reject(String(error));
      }
      return post(text).then(
        (reply) => {
          const answer = parse(reply);
          if ('error' in answer) throw answer.error;
          return answer.ok;
        },
        (error) => {
          throw String(error && error.message ? error.message : error);
        },
      );
    },
    channel(onMessage) {
      const id = nextChannel++;
      channels.set(id, onMessage);
      return id;
    },
    deliver(batch) {
      for (const [id, message] of batch) {
        const onMessage = channels.get(id);
        if (!onMessage) continue;
        try {
          onMessage(message);
        } catch (error) {
          console.error('[bridge] channel handler failed', error);
        }
      }
    },
  });
  Object.defineProperty(window, '__TAVIK__', { value: bridge });
})();
)js";

void replace(std::string& text, std::string_view placeholder, const std::string& value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

}  // namespace

std::string bootstrapScript(const std::string& token, const std::string& messageHandler) {
  std::string script = kScript;
  replace(script, "HANDLER", Json(messageHandler).dump());
  replace(script, "TOKEN", Json(token).dump());
  return script;
}

}  // namespace tavik
