// The illustrations as SVG drawings in the brand's palette; render.mjs turns them into WebP.
const BRAND = '#8b5a71';
const ink = (dark) => (dark ? '#d39bb5' : BRAND);

function card(x, y, w, h, { fill = '#ffffff', stroke = '#d9cfd4', r = 10, lines = 3, line = '#e2d8dc', band } = {}) {
  const rows = Array.from({ length: lines }, (_, i) => {
    const ly = y + 22 + i * 14;
    const lw = w - 28 - (i === lines - 1 ? w * 0.25 : 0);
    return `<rect x="${x + 14}" y="${ly}" width="${lw}" height="5" rx="2.5" fill="${line}"/>`;
  }).join('');
  const head = band ? `<rect x="${x + 14}" y="${y + 10}" width="${w * 0.45}" height="6" rx="3" fill="${band}"/>` : '';
  return `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${r}" fill="${fill}" stroke="${stroke}" stroke-width="1.5"/>${head}${rows}`;
}

function scene(dark, body) {
  const bg = dark ? '#1c1c1f' : '#f5f2f3';
  const dots = dark ? '#2e2a2d' : '#e4dce0';
  return `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="480" viewBox="0 0 480 480">
<defs><pattern id="g" width="24" height="24" patternUnits="userSpaceOnUse"><circle cx="2" cy="2" r="1.6" fill="${dots}"/></pattern></defs>
<rect width="480" height="480" fill="${bg}"/><rect width="480" height="480" fill="url(#g)"/>${body}</svg>`;
}

function palette(dark) {
  return dark
    ? { fill: '#2a2a2d', stroke: '#45363f', line: '#3a3037', band: '#d39bb5', soft: '#523d49' }
    : { fill: '#ffffff', stroke: '#d9cfd4', line: '#e2d8dc', band: BRAND, soft: '#ece2e7' };
}

function sinSpace(dark) {
  const p = palette(dark);
  const c = (x, y, w, h, extra = {}) => card(x, y, w, h, { ...p, ...extra });
  return scene(
    dark,
    `${c(40, 60, 150, 100)}${c(230, 40, 170, 110, { band: p.band })}${c(70, 210, 140, 96)}${c(260, 200, 160, 120)}
${c(120, 350, 150, 90)}${c(310, 360, 120, 80)}
<circle cx="315" cy="95" r="58" fill="none" stroke="${ink(dark)}" stroke-width="5" stroke-dasharray="2 10" stroke-linecap="round"/>
<path d="M360 150 l40 40" stroke="${ink(dark)}" stroke-width="8" stroke-linecap="round"/>`,
  );
}

function sinSerendipity(dark) {
  const p = palette(dark);
  const c = (x, y, w, h, extra = {}) => card(x, y, w, h, { ...p, ...extra });
  return scene(
    dark,
    `${c(60, 250, 160, 110)}${c(250, 270, 170, 110)}
<g transform="rotate(-8 240 150)">${c(160, 80, 170, 120, { band: p.band, stroke: ink(dark) })}</g>
<path d="M110 220 q-30 -80 40 -120" fill="none" stroke="${ink(dark)}" stroke-width="4" stroke-linecap="round" stroke-dasharray="1 9"/>
<g fill="${ink(dark)}"><path d="M390 90 l6 16 16 6 -16 6 -6 16 -6 -16 -16 -6 16 -6z"/><path d="M80 70 l4 10 10 4 -10 4 -4 10 -4 -10 -10 -4 10 -4z"/></g>`,
  );
}

function sinLinks(dark) {
  const p = palette(dark);
  const c = (x, y, w, h, extra = {}) => card(x, y, w, h, { ...p, ...extra });
  const l = ink(dark);
  return scene(
    dark,
    `<g fill="none" stroke="${l}" stroke-width="3" stroke-linecap="round">
<path d="M150 130 C 220 130, 200 240, 260 240"/><path d="M150 130 C 150 220, 120 300, 140 330"/><path d="M330 280 C 330 330, 300 340, 280 360"/></g>
${c(50, 80, 150, 96, { band: p.band })}${c(250, 190, 160, 100)}${c(60, 320, 150, 96)}${c(230, 350, 170, 96, { band: p.band })}`,
  );
}

/** Transparent pictures for empty places: a few loose cards, an hourglass, a tag, a link. */
function emptyBoard() {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="400" height="400" viewBox="0 0 400 400">
<g transform="rotate(-6 200 200)">${card(90, 110, 200, 140, { band: BRAND, stroke: '#c3b1b9' })}</g>
<rect x="150" y="210" width="150" height="100" rx="10" fill="none" stroke="#c3b1b9" stroke-width="2.5" stroke-dasharray="8 8"/>
<path d="M225 245 v30 M210 260 h30" stroke="${BRAND}" stroke-width="5" stroke-linecap="round"/>
<g fill="${BRAND}" opacity="0.5"><circle cx="80" cy="300" r="5"/><circle cx="330" cy="110" r="4"/><circle cx="320" cy="300" r="3"/></g></svg>`;
}

function timeMachine() {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="160" height="160" viewBox="0 0 160 160">
<circle cx="80" cy="80" r="58" fill="#ece2e7"/>
<path d="M36 80 a44 44 0 1 0 13 -31" fill="none" stroke="${BRAND}" stroke-width="8" stroke-linecap="round"/>
<path d="M34 36 v18 h18" fill="none" stroke="${BRAND}" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M80 52 v30 l18 12" fill="none" stroke="#6e4459" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/></svg>`;
}

function emptyTags() {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="240" height="240" viewBox="0 0 240 240">
<path d="M50 70 h80 l50 50 -50 50 h-80 z" fill="#ece2e7" stroke="${BRAND}" stroke-width="5" stroke-linejoin="round"/>
<circle cx="78" cy="120" r="10" fill="${BRAND}"/><path d="M150 70 l20 -20 M170 70 l20 -20" stroke="#c3b1b9" stroke-width="4" stroke-linecap="round"/></svg>`;
}

function emptyLinks() {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="240" height="240" viewBox="0 0 240 240">
${card(24, 50, 90, 64, { band: BRAND, stroke: '#c3b1b9', lines: 2 })}${card(126, 130, 90, 64, { stroke: '#c3b1b9', lines: 2 })}
<path d="M114 90 C 160 90, 130 160, 124 158" fill="none" stroke="${BRAND}" stroke-width="4" stroke-linecap="round" stroke-dasharray="2 9"/></svg>`;
}

export const DRAWINGS = {
  emptyBoard: emptyBoard(),
  timeMachine: timeMachine(),
  emptyTags: emptyTags(),
  emptyLinks: emptyLinks(),
  sinSpace: sinSpace(false),
  sinSerendipity: sinSerendipity(false),
  sinLinks: sinLinks(false),
  sinSpaceDark: sinSpace(true),
  sinSerendipityDark: sinSerendipity(true),
  sinLinksDark: sinLinks(true),
};
