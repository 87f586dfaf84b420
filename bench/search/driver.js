// Runs inside the page: seeds a box of 10,000 cards and times keystrokes in the search bar from the
// input to the results being ready to paint, and the full-text query of each keystroke alone.
/* global window, document, requestAnimationFrame, HTMLInputElement */
async function runSearchBarBench() {
  const t = window.__tavikTest;
  const WORDS = ['知識管理', '卡片', '閱讀筆記', '寫作', 'zettel', 'method', 'memory', 'graph', 'network', 'review'];
  let seed = 10;
  const rand = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const word = () => WORDS[rand(WORDS.length)];
  const cards = [];
  const placements = [];
  for (let i = 0; i < 10000; i++) {
    cards.push({
      id: `card-${i}`,
      md: `# ${word()} ${word()} ${i}\n## ${word()}\n${'內容'.repeat(1 + rand(60))}`,
      luhmannId: `${i % 97}.${i % 13}a${i % 7}`,
      metadata: {},
      createdAt: 1,
      updatedAt: i,
    });
    placements.push({ cardId: `card-${i}`, x: (i % 100) * 520, y: Math.floor(i / 100) * 360, width: 480, height: 320 });
  }
  t.loadBox({ cards, placements });

  const paint = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  // From the input to the frame being ready to paint: the query, render, style and layout it causes. The
  // wait for the display's next refresh is left out, as it is the same for any input.
  async function timed(act) {
    const t0 = performance.now();
    act();
    // React renders a discrete input's update in a microtask queued during the event.
    await Promise.resolve();
    await Promise.resolve();
    void document.body.offsetHeight;
    const t1 = performance.now();
    await paint();
    return t1 - t0;
  }
  const input = document.querySelector('.vellora-searchbar input');
  const typeInto = (value) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
    return { median: +at(0.5).toFixed(2), p95: +at(0.95).toFixed(2) };
  };
  // What a user types, one keystroke at a time, then clears.
  const typed = ['zettel method', '知識管理', '42.3', 'review graf', 'memo'];
  const keystrokes = typed.flatMap((text) => [...Array.from(text, (_, i) => text.slice(0, i + 1)), '']);

  input.focus();
  await paint();
  const painted = [];
  const query = [];
  let shown = 0;
  for (let round = 0; round < 4; round++) {
    for (const text of keystrokes) {
      painted.push(await timed(() => typeInto(text)));
      shown = Math.max(shown, document.querySelectorAll('.vellora-search-result').length);
      query.push(t.timeFulltextQuery(text));
    }
  }
  return { painted: stats(painted), query: stats(query), keystrokes: painted.length, shown };
}
window.runSearchBarBench = runSearchBarBench;
