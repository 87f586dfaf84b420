// Runs inside the page: seeds a box of 10,000 cards and times keystrokes in the search bar from the
// input to the results being ready to paint, and the full-text query of each keystroke alone.
/* global window, document */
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

  const { paint, timed, typeInto, stats } = window.benchTiming;
  const input = document.querySelector('.vellora-searchbar input');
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
      painted.push(await timed(() => typeInto(input, text)));
      shown = Math.max(shown, document.querySelectorAll('.vellora-search-result').length);
      query.push(t.timeFulltextQuery(text));
    }
  }
  return { painted: stats(painted, 2), query: stats(query, 2), keystrokes: painted.length, shown };
}
window.runSearchBarBench = runSearchBarBench;
