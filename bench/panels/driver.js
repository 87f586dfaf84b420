// Runs inside the page: seeds a box of 10,000 cards and times inputs of the card and tag libraries from
// the input to the next paint.
/* global window, document */
async function runPanelsBench() {
  const t = window.__tavikTest;
  const WORDS = ['卡片', '筆記', '想法', '研究', '閱讀', '寫作', '時間', '記憶', '連結', '問題', 'note', 'idea'];
  let seed = 7;
  const rand = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const cards = [];
  const placements = [];
  for (let i = 0; i < 10000; i++) {
    const words = Array.from({ length: 5 + rand(200) }, () => WORDS[rand(WORDS.length)]).join('');
    const tags = Array.from({ length: rand(4) }, () => `標籤${rand(1000)}`);
    cards.push({
      id: `c${i}`,
      md: `# 卡片 ${i}\n\n- ${words}`,
      metadata: { tags },
      createdAt: 1,
      updatedAt: rand(1e9),
    });
    if (rand(10) >= 3)
      placements.push({ cardId: `c${i}`, x: (i % 100) * 520, y: Math.floor(i / 100) * 360, width: 480, height: 320 });
  }
  t.loadBox({ cards, placements });

  const { paint, timed, typeInto, stats } = window.benchTiming;
  const tab = (label) => [...document.querySelectorAll('.vellora-sidebar-tab')].find((b) => b.textContent === label);

  document.querySelector('.vellora-toolbar-lead button').click();
  await paint();
  const open = [];
  const tagOpen = [];
  for (let i = 0; i < 15; i++) {
    open.push(await timed(() => tab('所有卡片').click()));
    tagOpen.push(await timed(() => tab('標籤').click()));
  }
  const tagFilter = [];
  const tagInput = document.querySelector('.vellora-tag-search');
  for (let i = 0; i < 30; i++)
    tagFilter.push(await timed(() => typeInto(tagInput, ['標', '標籤', '標籤1', '標籤12'][i % 4])));
  tab('所有卡片').click();
  await paint();
  const search = [];
  const input = document.querySelector('.vellora-library-search');
  const queries = ['卡', '卡片', '卡片 1', '想法', '想法研', 'note', 'no', ''];
  for (let i = 0; i < 40; i++) search.push(await timed(() => typeInto(input, queries[i % queries.length])));
  typeInto(input, '');
  await paint();
  let maxTiles = 0;
  for (;;) {
    maxTiles = Math.max(maxTiles, document.querySelectorAll('.vellora-library-tile').length);
    const more = document.querySelector('.vellora-library-more-btn');
    if (!more) break;
    more.click();
    await paint();
  }
  const scroller = document.querySelector('.vellora-library-scroll');
  scroller.scrollTop = scroller.scrollHeight;
  await paint();
  await paint();
  maxTiles = Math.max(maxTiles, document.querySelectorAll('.vellora-library-tile').length);
  return {
    open: stats(open),
    search: stats(search),
    tagOpen: stats(tagOpen),
    tagFilter: stats(tagFilter),
    maxTiles,
  };
}
window.runPanelsBench = runPanelsBench;
