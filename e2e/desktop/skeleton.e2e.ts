import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  BUILD_DIR,
  DIST_DIR,
  freshProfile,
  runToEnd,
  TEST_DIST_DIR,
  topLevelWindows,
  waitFor,
  type RunningProgram,
} from './harness';
import { desktopSuite } from './suite';

const suite = desktopSuite();

const tavikWindows = async () => (await topLevelWindows(suite.display)).filter((w) => w.title === 'Tavik');

describe('the desktop program', () => {
  let program: RunningProgram;

  beforeAll(async () => {
    // The pages' build folders and the build's compressed copies are hidden from the program: all it
    // may serve is what was compiled into it. A user namespace lets a developer who is not root mount.
    program = await suite.launch({
      wrap: (command) => [
        'unshare',
        '--user',
        '--map-root-user',
        '--mount',
        '--propagation',
        'private',
        'sh',
        '-c',
        'for d in "$0" "$1" "$2"; do if [ -d "$d" ]; then mount -t tmpfs none "$d" || exit 1; fi; done; shift 2; exec "$@"',
        DIST_DIR,
        TEST_DIST_DIR,
        `${BUILD_DIR}/embedded_assets`,
        ...command,
      ],
    });
    await program.firstPaint;
  });
  afterAll(suite.end);

  it('opens window main titled Tavik at 1280 x 800', async () => {
    expect(await program.windowState()).toEqual({ title: 'Tavik', width: 1280, height: 800, visible: true });
    const windows = await tavikWindows();
    expect(windows).toHaveLength(1);
    expect(windows[0]).toMatchObject({ width: 1280, height: 800 });
  });

  it('shows the start page compiled into it, with its module script run', async () => {
    const page = await program.evaluate<{ href: string; title: string; host: string; mounted: boolean }>(`
      return {
        href: location.href,
        title: document.title,
        host: document.documentElement.dataset.host,
        mounted: document.getElementById('root').childElementCount > 0,
      };
    `);
    expect(page).toEqual({ href: 'tavik://localhost/', title: 'Tavik', host: 'desktop', mounted: true });
    expect(program.output()).not.toMatch(/Failed to load resource/);
  });

  it('runs no inline script and no text evaluated as code', async () => {
    const outcome = await program.evaluate<{ inline: boolean; evaluated: string }>(`
      const script = document.createElement('script');
      script.textContent = 'window.inlineRan = true';
      document.body.append(script);
      let evaluated = 'ran';
      try { window.eval('1 + 1'); } catch (error) { evaluated = error.name; }
      await new Promise((r) => setTimeout(r, 100));
      return { inline: window.inlineRan === true, evaluated };
    `);
    expect(outcome).toEqual({ inline: false, evaluated: 'EvalError' });
  });

  it('answers commands through the bridge, with channel messages before the answer', async () => {
    const results = await program.evaluate<unknown[]>(`
      const bridge = window.__TAVIK__;
      const settle = (p) => p.then((ok) => ({ ok }), (error) => ({ error }));
      const got = [];
      const channel = bridge.channel((m) => got.push(m.index));
      const streamed = await bridge.invoke('test_channel', { count: 500, onEvent: '__CHANNEL__:' + channel });
      return [
        await settle(bridge.invoke('test_echo', { text: '卡片\\u{1F600}', list: [1, null, true] })),
        await settle(bridge.invoke('no_such_command')),
        await settle(bridge.invoke('window.minimize')),
        await settle(bridge.invoke('test_channel', { count: 'many' })),
        { streamed, received: got.length, inOrder: got.every((v, i) => v === i) },
      ];
    `);
    expect(results).toEqual([
      { ok: { text: '卡片😀', list: [1, null, true] } },
      { error: 'Command no_such_command not found' },
      { error: 'Command window.minimize not allowed by ACL' },
      { error: 'invalid args `count` for command `test_channel`: invalid type: string "many", expected u64' },
      { streamed: 500, received: 500, inOrder: true },
    ]);
  });

  it('answers malformed messages with a text and goes on', async () => {
    const answers = await program.evaluate<string[]>(`
      const post = (value) => window.webkit.messageHandlers.tavik.postMessage(value).then(String, String);
      return [await post('{"cmd":'), await post(42), await post({ cmd: 'test_echo' })];
    `);
    for (const answer of answers) expect(JSON.parse(answer).error).toMatch(/^malformed command message: /);
    expect(await program.evaluate(`return window.__TAVIK__.invoke('test_echo', { still: 'up' })`)).toEqual({
      still: 'up',
    });
  });

  it('answers paths outside the asset table with the start page under the policy', async () => {
    const answers = await program.evaluate<{ type: string; policy: string; startPage: boolean }[]>(`
      const paths = ['/../../../etc/passwd', '/%2e%2e/%2e%2e/etc/hostname', '/assets/missing.js', '/cards/x.md'];
      return Promise.all(paths.map(async (path) => {
        const response = await fetch(path);
        return {
          type: response.headers.get('content-type'),
          policy: response.headers.get('content-security-policy') ?? '',
          startPage: (await response.text()).includes('<div id="root">'),
        };
      }));
    `);
    for (const answer of answers) {
      expect(answer).toMatchObject({ type: 'text/html', startPage: true });
      expect(answer.policy).toContain("script-src 'self' 'wasm-unsafe-eval'");
    }
    const script = await program.evaluate<{ type: string; policy: string }>(`
      const response = await fetch(document.querySelector('script[type=module]').src);
      return { type: response.headers.get('content-type'), policy: response.headers.get('content-security-policy') };
    `);
    // A worker takes its policy from its script's answer, so scripts carry it too.
    expect(script.type).toBe('text/javascript');
    expect(script.policy).toContain("connect-src 'self'");
  });

  it('refuses calls from frames the bootstrap was not injected into', async () => {
    const outcome = await program.evaluate<{ bridge: string; answer: string }>(`
      const frame = document.createElement('iframe');
      frame.src = '/frame';
      await new Promise((r) => { frame.onload = r; document.body.append(frame); });
      const inner = frame.contentWindow;
      let answer;
      try {
        answer = await inner.webkit.messageHandlers.tavik.postMessage(JSON.stringify({ cmd: 'test_echo', args: {} }));
      } catch (error) {
        answer = String(error);
      }
      frame.remove();
      return { bridge: typeof inner.__TAVIK__, answer };
    `);
    expect(outcome.bridge).toBe('undefined');
    expect(JSON.parse(outcome.answer)).toEqual({ error: "command refused: the call did not come from the app's page" });
  });

  it('stays on its own origin and opens no second window', async () => {
    await program.evaluate(`
      window.open('https://example.com/', '_blank');
      const link = document.createElement('a');
      link.href = 'https://example.com/';
      document.body.append(link);
      link.click();
      link.remove();
      location.href = 'file:///etc/hostname';
    `);
    await new Promise((r) => setTimeout(r, 500));
    expect(await program.evaluate(`return location.href`)).toBe('tavik://localhost/');
    expect(await tavikWindows()).toHaveLength(1);
  });

  it('can be made smaller, but not below 500 x 400', async () => {
    // The window system answers a resize later: wait until the size has changed.
    const resize = async (width: number, height: number) => {
      const before = await program.windowState();
      await program.resizeWindow(width, height);
      return waitFor(program.windowState, (s) => s?.width !== before?.width || s?.height !== before?.height);
    };
    expect(await resize(900, 600)).toMatchObject({ width: 900, height: 600 });
    expect(await resize(300, 200)).toMatchObject({ width: 500, height: 400 });
    expect(await resize(1280, 800)).toMatchObject({ width: 1280, height: 800 });
  });

  it('sends a second launch back with exit code 0 and keeps one window, also one without a display', async () => {
    for (const displayName of [suite.display.name, undefined]) {
      // It must hand over and end by itself: runToEnd kills one that hangs, which then has no exit code.
      expect(await runToEnd(displayName, program.profile)).toMatchObject({ code: 0, output: '' });
    }
    expect(await tavikWindows()).toHaveLength(1);
    expect(program.process.exitCode).toBeNull();
  });
});

describe('the end of the program', () => {
  it('closes its window on SIGTERM and exits 0', async () => {
    const program = await suite.launch({ binary: 'tavik' });
    await waitFor(tavikWindows, (w) => w.length === 1);
    program.process.kill('SIGTERM');
    expect(await program.exited).toEqual({ code: 0, signal: null });
    expect(await tavikWindows()).toHaveLength(0);
  });

  it('exits 101 without a display', async () => {
    const profile = await freshProfile();
    try {
      const run = await runToEnd(undefined, profile);
      expect(run.code).toBe(101);
      expect(run.output).toContain('display');
    } finally {
      await profile.remove();
    }
  });
});
