// Card editor figures inside the page, loaded as text into Chromium and into the desktop program's web view;
// needs the page's test surface (window.__tavikTest).
/* global window, document, requestAnimationFrame, MutationObserver, KeyboardEvent, InputEvent */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
async function runEditorBench() {
  const t = window.__tavikTest;
  const CARD = 'bench-editor-card';
  const SMALL = 'bench-editor-small';
  const EMPTY = 'bench-editor-empty';
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const round = (x) => Math.round(x * 100) / 100;
  const quantile = (xs, q) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.floor(q * s.length))];
  };
  const summary = (xs) => ({
    p50: round(quantile(xs, 0.5)),
    p95: round(quantile(xs, 0.95)),
    max: round(Math.max(...xs)),
  });
  // The rendering work of the next frame: from its animation callbacks to the first task after its paint.
  const nextFrameWork = () =>
    new Promise((r) =>
      requestAnimationFrame(() => {
        const started = performance.now();
        setTimeout(() => r(performance.now() - started), 0);
      }),
    );
  const editable = () => document.querySelector('[data-card-editor] [contenteditable="true"]');
  const editorReady = () => {
    const el = editable();
    return el !== null && document.activeElement === el;
  };
  const bundleFetched = () => performance.getEntriesByType('resource').some((e) => /CardEditor-[^/]*\.js/.test(e.name));

  // 5,000 words: a title, then paragraphs of fifty words with a list every fifth one.
  const word = (i) => (i % 5 === 0 ? '卡片' : i % 5 === 1 ? '筆記' : `word${i % 89}`);
  const blocks = ['# 五千字的卡片'];
  let words = 0;
  for (let p = 0; words < 5000; p++) {
    const line = Array.from({ length: 50 }, (_, i) => word(words + i)).join(' ');
    blocks.push(p % 5 === 4 ? `- ${line}` : line);
    words += 50;
  }
  // A card of one short line beside it: the same keys there are the baseline of the same run.
  t.loadCards(
    [
      { id: CARD, md: blocks.join('\n\n'), metadata: {}, createdAt: 1, updatedAt: 1 },
      { id: SMALL, md: '# 短卡片\n\n一行字', metadata: {}, createdAt: 1, updatedAt: 1 },
      { id: EMPTY, md: '', metadata: {}, createdAt: 1, updatedAt: 1 },
    ],
    [
      { cardId: CARD, x: 0, y: 0, width: 480, height: 600 },
      { cardId: SMALL, x: 520, y: 0, width: 480, height: 320 },
      { cardId: EMPTY, x: 520, y: 360, width: 320, height: 200 },
    ],
  );
  t.setCamera(100, 60, 1);
  for (let i = 0; i < 30; i++) await frame();

  const open = async (id = CARD) => {
    const started = performance.now();
    t.setEditing(id);
    while (!editorReady()) await frame();
    const ready = performance.now() - started;
    return ready + (await nextFrameWork());
  };
  const close = async () => {
    t.setEditing(null);
    while (editable()) await frame();
    for (let i = 0; i < 10; i++) await frame();
  };

  // The floor under the typing figures: the next frame's work with nothing changed, with only a caret blinking
  // in an empty editor, and after one character changed in a small element outside the editor.
  const frameWorkFor = async (ms, change = () => {}) => {
    const times = [];
    for (const until = performance.now() + ms; performance.now() < until;) {
      change();
      times.push(await nextFrameWork());
    }
    return summary(times);
  };
  const idleFloor = await frameWorkFor(500);

  const bundleBefore = bundleFetched();
  const firstOpen = await open();
  await close();
  const reopens = [];
  for (let i = 0; i < 5; i++) {
    reopens.push(await open());
    if (i < 4) await close();
  }
  for (let i = 0; i < 10; i++) await frame();

  // A key as the page receives it: key down, the text input the editor turns into an edit, key up. The figure
  // is the work from the key to its painted frame: the edit, the render and layout that show it, and the
  // frame's paint; not the idle wait for the display's next frame.
  const typeKey = async (ch) => {
    const target = editable();
    const shown = new Promise((r) => {
      const seen = new MutationObserver(() => {
        seen.disconnect();
        r();
      });
      seen.observe(target, { subtree: true, childList: true, characterData: true });
    });
    const started = performance.now();
    target.dispatchEvent(new KeyboardEvent('keydown', { key: ch, bubbles: true, cancelable: true }));
    target.dispatchEvent(
      new InputEvent('beforeinput', { inputType: 'insertText', data: ch, bubbles: true, cancelable: true }),
    );
    target.dispatchEvent(new KeyboardEvent('keyup', { key: ch, bubbles: true, cancelable: true }));
    await shown;
    void target.offsetHeight;
    const laidOut = performance.now() - started;
    return laidOut + (await nextFrameWork());
  };

  const typed = '測試打字的速度';
  const typeAll = async () => {
    const times = [];
    for (let i = 0; i < 30; i++) for (const ch of typed) times.push(await typeKey(ch));
    return summary(times);
  };
  const typing = await typeAll();

  // The checkpoint as the timer and Ctrl+S run it: serialise the whole card and hand it to the write path.
  const checkpoints = [];
  for (let i = 0; i < 20; i++) {
    await typeKey('字');
    await frame();
    const started = performance.now();
    t.flushEditor();
    checkpoints.push(performance.now() - started);
  }
  const stored = t.cardMd(CARD) ?? '';
  const plain = document.createElement('div');
  plain.style.cssText = 'position: fixed; left: 8px; bottom: 8px; z-index: 9999; font: 12px sans-serif';
  document.body.append(plain);
  let changes = 0;
  const plainFloor = await frameWorkFor(1000, () => {
    plain.textContent = `${changes++ % 10}`;
    void plain.offsetHeight;
  });
  plain.remove();
  await close();
  await open(EMPTY);
  // Two blinks at least.
  const caretFloor = await frameWorkFor(1500);
  await close();
  await open(SMALL);
  const baseline = await typeAll();
  await close();

  return {
    words,
    typedStored: stored.includes(typed.repeat(30) + '字'.repeat(20)),
    typing,
    baseline,
    floor: { idle: idleFloor, caret: caretFloor, plain: plainFloor },
    checkpoint: { p50: round(quantile(checkpoints, 0.5)), max: round(Math.max(...checkpoints)) },
    firstOpen: round(firstOpen),
    bundleAlreadyFetched: bundleBefore,
    secondOpen: round(quantile(reopens, 0.5)),
  };
}
