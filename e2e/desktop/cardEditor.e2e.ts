// The card editor of the real program under its own X server, typed into with X's keyboard (xdotool):
// the text reaches the card's file within about six seconds, at once on Ctrl+S, and when the window is
// closed right after typing. GTK's built-in input method composes characters from their code (Ctrl+Shift+U,
// hex digits, space) with a real preedit and commit, as an input method for Chinese does.
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beforeAll, describe, expect, it } from 'vitest';
import { CHECKPOINT_INTERVAL_MS } from '../../src/card/editor/checkpoint';
import { freshProfile, requestWindowClose, topLevelWindows, waitFor, type RunningProgram } from './harness';
import { desktopSuite } from './suite';
import { dataFolderOf, writeSampleDataFolder } from './sampleDataFolder';

const execFileAsync = promisify(execFile);

const suite = desktopSuite();
let program: RunningProgram;
let windowId: string;
let cardId: string;

const xdotool = (...args: string[]) =>
  execFileAsync('xdotool', args, { env: { ...process.env, DISPLAY: suite.display.name } });

const cardFile = () => readFile(join(dataFolderOf(program.profile), 'cards', `${cardId}.md`), 'utf8').catch(() => '');

beforeAll(async () => {
  const profile = await freshProfile();
  await writeSampleDataFolder(profile, { count: 1, columns: 1 });
  program = await suite.start({ profile, env: { GTK_IM_MODULE: 'gtk-im-context-simple' } });
  const window = (await topLevelWindows(suite.display)).find((w) => w.title === 'Tavik');
  if (!window) throw new Error('no Tavik window');
  windowId = window.id;
  const ids = await program.evaluate<string[]>(`return window.__tavikTest.cardIds();`);
  cardId = ids[0]!;
  // World (0, 0) at board (200, 200), 100 %: the card spans 200..680 × 200..520 of the board.
  await program.evaluate(`window.__tavikTest.setCamera(200, 200, 1); return null;`);
  await waitFor(
    () => program.evaluate<number>(`return document.querySelectorAll('[data-card]').length;`),
    (n) => n === 1,
  );
  await xdotool('mousemove', '--window', windowId, '440', '440');
  await xdotool('click', '--repeat', '2', '--delay', '80', '1');
  await waitFor(
    () => program.evaluate<boolean>(`return !!document.activeElement?.closest('[data-card-editor]');`),
    (focused) => focused,
  );
  await xdotool('windowfocus', '--sync', windowId);
  await xdotool('key', 'ctrl+End');
});

const typeKeys = (text: string) => xdotool('type', '--delay', '20', text);

describe('the editor writes typed text to the card file', () => {
  it('within about six seconds without any key to save', async () => {
    await typeKeys(' timed words');
    const file = await waitFor(cardFile, (t) => t.includes('timed words'), CHECKPOINT_INTERVAL_MS + 3_000);
    expect(file).toContain('timed words');
  });

  it('at once on Ctrl+S', async () => {
    // What the card holds as the key has been handled, read after the editor's own handler.
    await program.evaluate(
      `window.addEventListener('keydown', (e) => {
         if (e.ctrlKey && e.key === 's') window.__heldAtCtrlS = window.__tavikTest.cardMd(${JSON.stringify(cardId)});
       });
       return null;`,
    );
    await typeKeys(' saved words');
    await xdotool('key', 'ctrl+s');
    const file = await waitFor(cardFile, (t) => t.includes('saved words'));
    expect(file).toContain('saved words');
    // Held by the card as soon as the key was handled, not only after the next tick of the five-second timer.
    expect(await program.evaluate<string | null>('return window.__heldAtCtrlS ?? null;')).toContain('saved words');
  });

  it('not during a composition, whose text lands once and pairs as a typed character', async () => {
    const stored = () => program.evaluate<string>(`return window.__tavikTest.cardMd(${JSON.stringify(cardId)});`);
    await program.evaluate(
      `window.__preedits = [];
       document.addEventListener('compositionupdate', (e) => window.__preedits.push(e.data), true);
       return null;`,
    );
    await xdotool('key', 'ctrl+shift+u');
    await typeKeys('6e2c');
    await waitFor(
      () => program.evaluate<string[]>(`return window.__preedits;`),
      (preedits) => preedits.includes('u6e2c'),
    );
    const before = await stored();
    await program.evaluate(`window.__tavikTest.flushEditor(); return null;`);
    expect(await stored()).toBe(before);
    await xdotool('key', 'space');
    // 「 composed the same way is committed text: it pairs as a typed 「 does, and the caret stays inside.
    await xdotool('key', 'ctrl+shift+u');
    await typeKeys('300c');
    await xdotool('key', 'space');
    await typeKeys('x');
    await xdotool('key', 'ctrl+s');
    const file = await waitFor(cardFile, (t) => t.includes('測「'), 5_000);
    expect(file.split('測')).toHaveLength(2);
    expect(file).toContain('測「x」');
    expect(file).not.toMatch(/u6e2c|u300c/);
  });

  it('when the window is closed right after typing', async () => {
    await typeKeys(' closing words');
    // The web view takes keys one at a time: the last ones may still be on their way when xdotool returns.
    await waitFor(
      () => program.evaluate<string>(`return document.querySelector('[data-card-editor]')?.textContent ?? '';`),
      (text) => text.includes('closing words'),
    );
    await requestWindowClose(suite.display);
    await program.exited;
    expect(await cardFile()).toContain('closing words');
  });
});
