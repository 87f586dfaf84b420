// Live card figures inside the page, loaded as text into Chromium and into the desktop program's web view;
// needs the page's test surface (window.__tavikTest).
/* global window, document, requestAnimationFrame */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
async function runCardViewBench() {
  const t = window.__tavikTest;
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const settle = async (n) => {
    for (let i = 0; i < n; i++) await frame();
  };
  const median = (xs) => {
    const s = [...xs].sort((a, b) => a - b);
    return s[Math.floor(s.length / 2)];
  };
  const round = (x) => Math.round(x * 100) / 100;

  // A pan that brings a field of small cards near the centre: time until every card that turns live is live.
  const W = 300;
  const H = 200;
  const GAP = 60;
  const COLS = 40;
  const cards = [];
  const placements = [];
  for (let i = 0; i < COLS * 12; i++) {
    const id = `field-${i}`;
    cards.push({ id, md: `# 卡片 ${i}\n\n一段文字,第 ${i} 張。`, metadata: {}, createdAt: 1, updatedAt: 1 });
    placements.push({
      cardId: id,
      x: (i % COLS) * (W + GAP),
      y: Math.floor(i / COLS) * (H + GAP),
      width: W,
      height: H,
    });
  }
  t.loadCards(cards, placements);
  const live = () => new Set([...document.querySelectorAll('[data-card]')].map((e) => e.getAttribute('data-card')));
  const pans = [];
  for (let run = 0; run < 5; run++) {
    t.setCamera(-(run % 2 === 0 ? 0 : 20 * (W + GAP)), -1160, 1);
    await settle(90);
    const before = live();
    const started = performance.now();
    t.setCamera(-(run % 2 === 0 ? 20 * (W + GAP) : 0), -1160, 1);
    let last = started;
    let fresh = 0;
    let still = 0;
    while (still < 20) {
      await frame();
      const now = live();
      const count = [...now].filter((id) => !before.has(id)).length;
      if (count !== fresh) {
        fresh = count;
        last = performance.now();
        still = 0;
      } else still++;
    }
    pans.push({ ms: last - started, fresh });
  }

  // One card view's first render and layout: a fresh text each run, so nothing is cached.
  const words = Array.from({ length: 2000 }, (_, i) => (i % 7 === 0 ? '文字' : `word${i % 97}`)).join(' ');
  const texts = {
    plain: (i) => `第 ${i} 張普通的卡片\n\n一段文字,寫一些中文與 English words。\n\n- 第一點\n- 第二點`,
    split: (i) =>
      `# 筆記 ${i}\n\n${words.slice(0, 6000)}\n\n<details data-tavik="source" open>\n<summary>原文</summary>\n\n${words.slice(6000)}\n</details>`,
  };
  const renders = {};
  for (const [kind, text] of Object.entries(texts)) {
    const times = [];
    for (let i = 0; i < 30; i++) {
      const id = `probe-${kind}-${i}`;
      t.loadCards(
        [{ id, md: text(i), metadata: {}, createdAt: 1, updatedAt: 1 }],
        [{ cardId: id, x: 1e6, y: 1e6, width: 480, height: 600 }],
      );
      await frame();
      times.push(t.timeCardMount(id));
    }
    renders[kind] = { median: round(median(times)), max: round(Math.max(...times)) };
  }
  return {
    panMs: round(median(pans.map((p) => p.ms))),
    panMaxMs: round(Math.max(...pans.map((p) => p.ms))),
    panCards: median(pans.map((p) => p.fresh)),
    renders,
  };
}
