// The card editor in headless Chromium, typed into as a user types: shortcuts, pairing, menus, the
// checkpoint that stores the text, input-method compositions and dragging a selection out.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';

let session: BrowserSession;
let page: Page;

type Row = { id: string; md?: string; box?: { x: number; y: number; width: number; height: number } };
type Reading = {
  placements: Record<string, { x: number; y: number; width: number; height: number }>;
  editing: string | null;
  links: { id: string; fromId: string; toId: string; type: string }[];
};

beforeAll(async () => {
  session = await openPage();
  page = session.page;
  await openTestSurface(page, 'placeCards');
  await page.locator('.vellora-canvas').waitFor();
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

async function surface<T>(method: string, ...args: unknown[]): Promise<T> {
  return page.evaluate(
    ({ method, args }) => {
      const t = (window as unknown as { __tavikTest: Record<string, (...a: unknown[]) => unknown> }).__tavikTest;
      return t[method]!(...args) as T;
    },
    { method, args },
  );
}

const cardMd = (id: string) => surface<string | null>('cardMd', id);
const board = () => surface<Reading>('board');

/** Places the cards, opens the first one's editor with a double click and waits for the caret in it. */
async function editCard(rows: Row[]): Promise<void> {
  await page.keyboard.press('Escape');
  await surface('placeCards', rows);
  await surface('setCamera', 0, 0, 1);
  const first = rows[0]!;
  const card = page.locator(`[data-card="${first.id}"]`);
  await card.waitFor();
  const box = await card.boundingBox();
  if (!box) throw new Error('no card box');
  // Just under the card's toolbar: a titled card fits its height to its text a frame or more after it shows,
  // and its top stays where it is while its bottom moves.
  await page.mouse.dblclick(box.x + box.width / 2, box.y + 50);
  await page.locator('[data-card-editor] [contenteditable="true"]').waitFor();
  await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
  await page.keyboard.press('Control+End');
}

const BLANK: Row = { id: 'blank-card', md: '# \n', box: { x: 100, y: 100, width: 480, height: 320 } };

beforeEach(async () => {
  await page.keyboard.press('Escape');
});

describe('typing in a card', () => {
  it('makes a title and a checked to-do from typed Markdown, stored on Ctrl+S', async () => {
    await editCard([BLANK]);
    await page.keyboard.press('Control+Home');
    await page.keyboard.type('測試');
    await page.keyboard.press('Enter');
    for (const text of ['- ', '[x] ', '買菜']) await page.keyboard.type(text);
    await expect.poll(() => page.locator('.vellora-edit-todo.is-checked').count()).toBe(1);
    await page.keyboard.press('Control+s');
    const md = await cardMd(BLANK.id);
    expect(md?.split('\n')).toEqual(expect.arrayContaining(['# 測試', '- [x] 買菜']));
  });

  it("writes a typed or deleted character into the caret's own text node, leaving the caret where the edit put it", async () => {
    await editCard([{ ...BLANK, md: '# t\n\n一二' }]);
    // Every move of the caret by script is counted: the editor should need none for a plain key.
    await page.evaluate(() => {
      const w = window as unknown as { caretMoves: number; caretNode: Node | null };
      w.caretMoves = 0;
      w.caretNode = getSelection()!.anchorNode;
      for (const name of ['setBaseAndExtent', 'collapse', 'addRange', 'removeAllRanges'] as const) {
        const original = Selection.prototype[name] as (...args: unknown[]) => void;
        Selection.prototype[name] = function (this: Selection, ...args: unknown[]) {
          w.caretMoves++;
          original.apply(this, args);
        } as never;
      }
    });
    const caret = () =>
      page.evaluate(() => {
        const w = window as unknown as { caretMoves: number; caretNode: Node | null };
        const sel = getSelection()!;
        return { moves: w.caretMoves, sameNode: sel.anchorNode === w.caretNode, offset: sel.anchorOffset };
      });
    await page.keyboard.insertText('三');
    await page.waitForFunction(() => document.querySelector('[data-card-editor]')?.textContent?.endsWith('一二三'));
    expect(await caret()).toEqual({ moves: 0, sameNode: true, offset: 3 });
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.waitForFunction(() => document.querySelector('[data-card-editor]')?.textContent?.endsWith('一'));
    expect(await caret()).toEqual({ moves: 0, sameNode: true, offset: 1 });
    await page.keyboard.insertText('文');
    await surface('flushEditor');
    await expect.poll(() => cardMd(BLANK.id)).toBe('# t\n\n一文');
  });

  it('pairs 「 and removes both marks with one Backspace', async () => {
    await editCard([{ ...BLANK, md: '# t\n\nx' }]);
    await page.keyboard.type('「');
    await page.keyboard.press('Control+s');
    expect(await cardMd(BLANK.id)).toBe('# t\n\nx「」');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Control+s');
    expect(await cardMd(BLANK.id)).toBe('# t\n\nx');
  });

  it('starts editing from Enter on a selected card with the caret at the end of the notes, above the source', async () => {
    const id = 'enter-card';
    const md = '# 標題\n- 筆記\n<details open data-tavik="source">\n<summary>原文</summary>\n\n原文一行\n\n</details>';
    await page.keyboard.press('Escape');
    await surface('placeCards', [{ id, md, box: { x: 100, y: 100, width: 480, height: 400 } }]);
    await surface('setCamera', 0, 0, 1);
    const toolbar = page.locator(`[data-card="${id}"] [data-card-toolbar]`);
    const bar = (await toolbar.boundingBox())!;
    await page.mouse.click(bar.x + bar.width / 2, bar.y + bar.height / 2);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement?.closest('[data-card-editor]') != null);
    await expect.poll(async () => (await board()).editing).toBe(id);
    await page.keyboard.type('尾');
    await page.keyboard.press('Control+s');
    expect((await cardMd(id))?.split('\n')).toContain('- 筆記尾');
  });
});

describe('keys in a toggle summary', () => {
  /**
   * Clicks the summary and presses End until the caret stands at the summary's end. The click is aimed at where
   * the summary was drawn; on a busy machine the opening editor can still move it, so a click may land elsewhere.
   */
  async function caretAtSummaryEnd(): Promise<void> {
    const atEnd = () => {
      const sel = getSelection();
      const summary = sel?.anchorNode?.parentElement?.closest('.vellora-toggle-summary');
      return !!summary && sel!.isCollapsed && sel!.anchorOffset === sel!.anchorNode!.textContent!.length;
    };
    for (let attempt = 1; ; attempt++) {
      await page.locator('[data-card-editor] .vellora-toggle-summary').click();
      await page.keyboard.press('End');
      try {
        await page.waitForFunction(atEnd, undefined, { timeout: 5_000 });
        return;
      } catch {
        if (attempt < 5) continue;
        const where = await page.evaluate(() => {
          const sel = getSelection();
          return `${sel?.anchorNode?.parentElement?.outerHTML.slice(0, 200)} at ${sel?.anchorOffset}`;
        });
        throw new Error(`the caret never stood at the summary's end; it is in ${where}`);
      }
    }
  }

  it.each(['Enter', 'Shift+Enter'])(
    '%s moves the caret into the body and never makes a second summary',
    async (key) => {
      const toggle = '<details open>\n<summary>摘要</summary>\n\nbody\n\n</details>';
      await editCard([{ ...BLANK, md: `# t\n${toggle}` }]);
      await caretAtSummaryEnd();
      await page.keyboard.press(key);
      await page.waitForFunction(() => {
        const sel = getSelection();
        return sel?.anchorNode?.textContent === 'body' && sel.anchorOffset === 0;
      });
      await page.keyboard.type('新');
      await page.keyboard.press('Control+s');
      expect(await cardMd(BLANK.id)).toBe(`# t\n${toggle.replace('body', '新body')}`);
    },
  );
});

describe('slash menu', () => {
  it('turns the block into a level-2 heading with "/h2" and Enter', async () => {
    await editCard([{ ...BLANK, md: '# t\n\nabc' }]);
    await page.keyboard.type('/h2');
    await page.locator('.vellora-slash-menu').waitFor();
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+s');
    expect(await cardMd(BLANK.id)).toBe('# t\n\n## abc');
  });

  it('lists the arrow symbols for "/=箭", and Escape closes only the menu', async () => {
    await editCard([{ ...BLANK, md: '# t\n\n' }]);
    await page.keyboard.type('/=箭');
    const labels = page.locator('.vellora-slash-menu .vellora-slash-label');
    await expect.poll(() => labels.allTextContents()).toEqual(['箭頭 →', '轉折箭頭 ⤷']);
    await page.keyboard.press('Escape');
    await expect.poll(() => page.locator('.vellora-slash-menu').count()).toBe(0);
    expect((await board()).editing).toBe(BLANK.id);
  });
});

describe('card height and panes while editing', () => {
  const placed = async (id: string) => (await board()).placements[id]!;

  it('grows an edited card with the lines typed into it, keeping every line inside the card', async () => {
    // Lower than its text: a flat card keeps its height until it is edited.
    const card: Row = { id: 'fit-card', md: 'a', box: { x: 100, y: 100, width: 480, height: 100 } };
    await editCard([card]);
    await expect.poll(async () => (await placed(card.id)).height).toBeGreaterThan(100);
    const fitted = (await placed(card.id)).height;
    for (let i = 1; i <= 12; i++) {
      await page.keyboard.press('Enter');
      await page.keyboard.type(`line ${i}`);
    }
    await expect.poll(async () => (await placed(card.id)).height).toBeGreaterThan(fitted + 150);
    await page.waitForFunction((id) => {
      const root = document.querySelector(`[data-card="${id}"]`)!;
      const blocks = root.querySelectorAll('[data-card-editor] [data-slate-node="element"]');
      const last = blocks[blocks.length - 1];
      return (
        last?.textContent === 'line 12' && last.getBoundingClientRect().bottom <= root.getBoundingClientRect().bottom
      );
    }, card.id);
  });

  it("keeps the title height and the source pane's scroll place between reading and editing", async () => {
    const lines = Array.from({ length: 40 }, (_, i) => `原文第 ${i + 1} 行`).join('\n\n');
    const id = 'split-card';
    const md = `# 一個相當長的標題,在這張卡上會折成兩行來顯示才對\n- 筆記\n<details open data-tavik="source">\n<summary>原文</summary>\n\n${lines}\n\n</details>`;
    await page.keyboard.press('Escape');
    await surface('placeCards', [{ id, md: '# 舊標題', box: { x: 100, y: 100, width: 320, height: 400 } }]);
    await surface('editCard', id, md);
    await surface('setCamera', 0, 0, 1);
    const root = page.locator(`[data-card="${id}"]`);
    const pane = root.locator('.vellora-source-body');
    const title = root.locator('.vellora-split-title');
    await pane.waitFor();
    // The read-only card, changed since it was loaded, fits its height to its cells once they are laid out.
    await expect.poll(async () => (await placed(id)).height).not.toBe(400);
    const readHeight = (await placed(id)).height;
    const readTitleH = (await title.boundingBox())!.height;
    const paneBox = (await pane.boundingBox())!;
    await page.mouse.move(paneBox.x + paneBox.width / 2, paneBox.y + paneBox.height / 2);
    await page.mouse.wheel(0, 150);
    await expect.poll(() => pane.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
    const readScroll = await pane.evaluate((el) => el.scrollTop);

    const titleBox = (await title.boundingBox())!;
    await page.mouse.dblclick(titleBox.x + 10, titleBox.y + titleBox.height / 2);
    const editor = root.locator('[data-card-editor]');
    const editPane = editor.locator('.vellora-source-body');
    await editPane.waitFor();
    await expect.poll(() => editPane.evaluate((el) => el.scrollTop)).toBe(readScroll);
    const editTitleH = await editor
      .locator('[contenteditable="true"]')
      .evaluate((el) => parseFloat(getComputedStyle(el).getPropertyValue('--split-title-h')));
    expect(Math.abs(editTitleH - readTitleH)).toBeLessThanOrEqual(1);
    expect(Math.abs((await placed(id)).height - readHeight)).toBeLessThanOrEqual(1);

    const editBox = (await editPane.boundingBox())!;
    await page.mouse.move(editBox.x + editBox.width / 2, editBox.y + editBox.height / 2);
    await page.mouse.wheel(0, 100);
    await expect.poll(() => editPane.evaluate((el) => el.scrollTop)).toBeGreaterThan(readScroll);
    const editScroll = await editPane.evaluate((el) => el.scrollTop);
    await page.keyboard.press('Escape');
    await expect.poll(async () => (await board()).editing).toBe(null);
    await expect.poll(() => pane.evaluate((el) => el.scrollTop)).toBe(editScroll);
  });
  it('keeps the caret in view inside the source pane while typing there, the other cells staying put', async () => {
    const md = '# 標題\n- 筆記\n<details open data-tavik="source">\n<summary>原文</summary>\n\n第一行\n\n</details>';
    await editCard([{ ...BLANK, md, box: { x: 100, y: 100, width: 320, height: 400 } }]);
    await page.keyboard.press('Control+End');
    for (let i = 1; i <= 20; i++) {
      await page.keyboard.press('Enter');
      await page.keyboard.type(`第 ${i} 行`);
    }
    await page.waitForFunction(() => {
      const pane = document.querySelector<HTMLElement>('[data-card-editor] .vellora-source-body');
      const last = pane?.lastElementChild?.getBoundingClientRect();
      const frame = pane?.getBoundingClientRect();
      return !!pane && !!last && !!frame && pane.scrollTop > 0 && last.bottom <= frame.bottom && last.top >= frame.top;
    });
    const wrapper = page.locator(`[data-card="${BLANK.id}"] [data-card-editor]`);
    const scrolled = await wrapper.evaluate((el) => [el.scrollTop, el.querySelector('[contenteditable]')!.scrollTop]);
    expect(scrolled).toEqual([0, 0]);
  });
});

describe('reference menu', () => {
  it('lists the eight most recently updated cards on "@" and links the picked one at the checkpoint', async () => {
    const others: Row[] = Array.from({ length: 10 }, (_, i) => ({ id: `other-${i}`, md: `# 卡片 ${i}` }));
    await editCard([{ ...BLANK, md: '# t\n\n' }, ...others]);
    await page.evaluate(() => {
      const t = (window as unknown as { __tavikTest: { editCard(id: string, md: string): void } }).__tavikTest;
      for (let i = 0; i < 10; i++) t.editCard(`other-${i}`, `# 卡片 ${i} 改`);
    });
    await page.keyboard.type('@');
    const ids = page.locator('.vellora-cardref-menu .vellora-cardref-id');
    await expect.poll(() => ids.count()).toBe(8);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+s');
    const md = (await cardMd(BLANK.id)) ?? '';
    expect(md).toMatch(/\[\[[\w-]+\]\]/);
    expect(md).not.toContain('@');
    const target = /\[\[([\w-]+)\]\]/.exec(md)![1];
    expect((await board()).links).toContainEqual(
      expect.objectContaining({ fromId: BLANK.id, toId: target, type: 'wikilink' }),
    );
  });
});

describe('input-method composition', () => {
  it('skips the checkpoint while composing and stores the composed text once', async () => {
    await editCard([{ ...BLANK, md: '# t\n\n' }]);
    const cdp = await page.context().newCDPSession(page);
    await page.keyboard.type('a');
    await cdp.send('Input.imeSetComposition', { text: 'ce', selectionStart: 2, selectionEnd: 2 });
    await surface('flushEditor');
    expect(await cardMd(BLANK.id)).toBe('# t\n\n');
    await cdp.send('Input.insertText', { text: '測試' });
    await page.waitForFunction(() => document.querySelector('[data-card-editor]')?.textContent?.includes('測試'));
    await surface('flushEditor');
    await expect.poll(() => cardMd(BLANK.id)).toBe('# t\n\na測試');
  });
});

describe('question answer handle', () => {
  it('answers the question with a reference to the card it is dropped on, once however often it is dropped', async () => {
    const question: Row = {
      id: 'q-card',
      md: '# 問題\n- [?] 為什麼',
      box: { x: 100, y: 100, width: 480, height: 320 },
    };
    const answer: Row = { id: 'answer-card', md: '# 答案', box: { x: 700, y: 100, width: 300, height: 200 } };
    await editCard([question, answer]);
    for (let drop = 0; drop < 2; drop++) {
      const handle = (await page.locator('[data-card-editor] .vellora-question-link').boundingBox())!;
      const target = (await page.locator(`[data-card="${answer.id}"]`).boundingBox())!;
      await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
      await page.mouse.down();
      await page.mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 6 });
      await page.mouse.up();
      await page.locator('[data-card-editor] .vellora-question.is-answered').waitFor();
    }
    expect((await board()).editing).toBe(question.id);
    await surface('flushEditor');
    expect(await cardMd(question.id)).toBe(`# 問題\n- [?] 為什麼 [[${answer.id}]]`);
    expect((await board()).links).toContainEqual(
      expect.objectContaining({ fromId: question.id, toId: answer.id, type: 'wikilink' }),
    );
  });
});

describe('dragging a selection out', () => {
  it('makes a 480 × 220 linked card at the drop point, undone in one step', async () => {
    await editCard([{ ...BLANK, md: '# t\n\nkeep move', box: { x: 300, y: 100, width: 480, height: 320 } }]);
    // The editor takes up the page's selection a moment after each key, and a render in between puts the page's
    // selection back: extend it one key at a time, each once the bubble sits over the whole selection.
    for (const selected of ['e', 've', 'ove', 'move']) {
      await page.keyboard.press('Shift+ArrowLeft');
      await page.waitForFunction((expected) => {
        const selection = window.getSelection();
        const menu = document.querySelector('.vellora-bubble-menu')?.getBoundingClientRect();
        if (!menu || selection?.toString() !== expected) return false;
        const range = selection.getRangeAt(0).getBoundingClientRect();
        return Math.abs(menu.left + menu.width / 2 - (range.left + range.width / 2)) < 1;
      }, selected);
    }
    const grip = page.locator('.vellora-bubble-grip');
    await grip.waitFor();
    const card = (await page.locator(`[data-card="${BLANK.id}"]`).boundingBox())!;
    const g = (await grip.boundingBox())!;
    await page.mouse.move(g.x + g.width / 2, g.y + g.height / 2);
    await page.mouse.down();
    await page.locator('.vellora-selection-drag-ghost').waitFor();
    const drop = { x: card.x + card.width + 300, y: card.y + 100 };
    await page.mouse.move(drop.x, drop.y, { steps: 5 });
    await page.mouse.up();
    await expect.poll(async () => (await board()).editing).toBe(null);
    const reading = await board();
    const link = reading.links.find((l) => l.id.startsWith('dragout_'));
    expect(link?.fromId).toBe(BLANK.id);
    const placed = reading.placements[link!.toId]!;
    expect([placed.width, placed.height]).toEqual([480, 220]);
    expect(await cardMd(link!.toId)).toBe('move');
    expect(await cardMd(BLANK.id)).toBe('# t\n\nkeep ');
    await surface('undo');
    expect(await cardMd(BLANK.id)).toBe('# t\n\nkeep move');
    expect(await cardMd(link!.toId)).toBe(null);
    expect((await board()).links.some((l) => l.id.startsWith('dragout_'))).toBe(false);
  });
});

describe('pasting hostile HTML', () => {
  it('runs no script, keeps the page drawing and stores Markdown', async () => {
    await editCard([{ ...BLANK, md: '# t\n\n' }]);
    await page.evaluate(() => {
      const w = window as unknown as { pasted: string[]; longTasks: number[]; frames: number };
      w.pasted = [];
      w.longTasks = [];
      w.frames = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) w.longTasks.push(Math.round(entry.duration));
      }).observe({ type: 'longtask' });
      const countFrames = () => {
        w.frames++;
        requestAnimationFrame(countFrames);
      };
      requestAnimationFrame(countFrames);
      const hostile =
        '<script>window.pasted.push("script")</script><style>*{display:none}</style>' +
        '<img src="data:image/png;base64,' +
        'A'.repeat(4_800_000) +
        '" alt="pic" onerror="window.pasted.push(\'img\')">' +
        '<table><tr><td>'.repeat(2_000) +
        'core' +
        '</td></tr></table>'.repeat(2_000) +
        '<div>' +
        '<p>第 <b>粗體</b> 😀</p>'.repeat(2_000) +
        '</div><p>last</p>';
      const data = new DataTransfer();
      data.setData('text/html', hostile);
      data.setData('text/plain', 'plain');
      const target = document.querySelector('[data-card-editor] [contenteditable="true"]')!;
      target.dispatchEvent(
        new InputEvent('beforeinput', {
          inputType: 'insertFromPaste',
          dataTransfer: data,
          bubbles: true,
          cancelable: true,
        }),
      );
      w.frames = 0;
    });
    // The paste goes in a slice at a time, with frames drawn between the slices.
    const editor = page.locator('[data-card-editor] [contenteditable="true"]');
    // On a busy machine the whole paste has taken 18 s: the deadline only catches a hang.
    await expect
      .poll(() => editor.evaluate((e) => e.querySelectorAll('strong').length), { timeout: 60_000 })
      .toBe(2_000);
    const { frames, longTasks } = await page.evaluate(() => {
      const w = window as unknown as { frames: number; longTasks: number[] };
      return { frames: w.frames, longTasks: w.longTasks };
    });
    expect(frames).toBeGreaterThan(20);
    await page.keyboard.press('Control+s');
    const md = (await cardMd(BLANK.id)) ?? '';
    expect(await page.evaluate(() => (window as unknown as { pasted: string[] }).pasted)).toEqual([]);
    expect(md.startsWith('# t\n\npic\ncore\n')).toBe(true);
    expect(md.split('\n').filter((line) => line === '第 **粗體** 😀')).toHaveLength(2_000);
    expect(md.endsWith('😀\nlast')).toBe(true);
    expect(md).not.toContain('<script');
    console.log(`hostile paste: ${frames} frames drawn; tasks over 50 ms: ${JSON.stringify(longTasks)}`);
  }, 90_000);
});

describe('dragging a block by its handle', () => {
  it('carries the bullets indented under it and moves them below the paragraph', async () => {
    await editCard([{ ...BLANK, md: '# t\n- a\n  - a1\n    - a2\n- b\nend' }]);
    const wraps = page.locator('[data-card-editor] .vellora-block-wrap');
    const first = wraps.nth(1);
    await first.hover();
    const handle = (await first.locator('.vellora-block-handle').boundingBox())!;
    const end = (await wraps.nth(5).boundingBox())!;
    await page.mouse.move(handle.x + 4, handle.y + 4);
    await page.mouse.down();
    await page.mouse.move(handle.x + 4, end.y + end.height - 2, { steps: 6 });
    await expect.poll(() => page.locator('.vellora-block-wrap.is-dragging').count()).toBe(3);
    await page.mouse.up();
    await page.keyboard.press('Control+s');
    expect(await cardMd(BLANK.id)).toBe('# t\n- b\nend\n- a\n  - a1\n    - a2');
  });

  it('opens the block menu on a click, whose delete removes the block', async () => {
    await editCard([{ ...BLANK, md: '# t\nx\ny' }]);
    const wrap = page.locator('[data-card-editor] .vellora-block-wrap').nth(1);
    await wrap.hover();
    await wrap.locator('.vellora-block-handle').click();
    await page.locator('.vellora-block-menu-item', { hasText: '刪除' }).dispatchEvent('mousedown');
    await page.keyboard.press('Control+s');
    expect(await cardMd(BLANK.id)).toBe('# t\ny');
  });
});
