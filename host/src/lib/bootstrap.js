// The host injects this into the app's top frame before any page script runs (bootstrap.cpp fills in
// the message handler's name and the calls' secret). It defines window.__TAVIK__ = {invoke, channel, deliver,
// openChannels}, which src/platform/bridge.ts wraps; everything it uses is captured here so page scripts cannot
// swap it.
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers[__TAVIK_HANDLER__];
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
        text = stringify({ token: __TAVIK_TOKEN__, cmd, args: args ?? {} }).replace(loneSurrogate, '$1\\ufffd');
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
    // `released` names the channels the host is done with: their calls have answered, or their
    // listeners were removed, and every message sent on them is in this batch or an earlier one.
    deliver(batch, released) {
      for (const [id, message] of batch) {
        const onMessage = channels.get(id);
        if (!onMessage) continue;
        try {
          onMessage(message);
        } catch (error) {
          console.error('[bridge] channel handler failed', error);
        }
      }
      for (const id of released ?? []) channels.delete(id);
    },
    openChannels() {
      return channels.size;
    },
  });
  Object.defineProperty(window, '__TAVIK__', { value: bridge });
})();
