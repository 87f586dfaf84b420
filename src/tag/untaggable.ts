// The stretches of a card text where a "#" starts no tag. Reading tags and taking them out of the text
// both ask this one map, so a "#" that is read as a tag is also the one that is taken out.

/** Read as it stands, but a "#" here starts no tag: an escaped character, a URL, a formula. */
export const SHELTERED = 1;
/** Left out when tags are read: fenced and inline code, and a link's brackets and target. */
export const HIDDEN = 2;

const FENCE = /^\s*```/;
const INLINE_CODE = /`[^`\n]*`/g;
const MARKDOWN_LINK = /\[([^\]\n]*)\]\(([^)\n]*)\)/g;
const ESCAPED = /\\[!-/:-@[-`{-~]/g;
const DISPLAY_MATH = /\$\$[\s\S]+?\$\$/g;
// A "$" opens a formula only before a non-blank and closes it only after one and not before a digit,
// so prices such as "$5 and $10" stay prose.
const INLINE_MATH = /\$(?![\s$])(?:[^\n$]*?[^\s$])?\$(?!\d)/g;
// With or without a scheme ("www."), up to a blank, an angle bracket, a quote or full-width punctuation,
// which end a URL in running Chinese text. The filler of already marked units ends it too.
const URL = /(?<![A-Za-z0-9+.-])(?:[A-Za-z][A-Za-z0-9+.-]*:\/\/|www\.)[^\s<>"'`\0\u3000-\u303f\uff00-\uffef]+/g;

/** For each code unit of the text: 0, `SHELTERED` or `HIDDEN`. */
export function untaggableUnits(text: string): Uint8Array {
  const mark = new Uint8Array(text.length);
  if (text.includes('```')) markFences(text, mark);
  // Each step searches the text with what earlier steps marked blanked out, so a backtick inside a
  // fence opens no code span and an escaped "$" opens no formula.
  let rest = blanked(text, mark);
  for (const step of STEPS) {
    if (!step.trigger.test(text)) continue;
    let found = false;
    for (const m of rest.matchAll(step.pattern)) {
      step.apply(m, mark);
      found = true;
    }
    if (found) rest = blanked(text, mark);
  }
  return mark;
}

interface Step {
  /** A text without it holds no match. */
  trigger: RegExp;
  pattern: RegExp;
  apply(match: RegExpExecArray, mark: Uint8Array): void;
}

const whole =
  (level: number) =>
  (m: RegExpExecArray, mark: Uint8Array): void => {
    mark.fill(level, m.index, m.index + m[0].length);
  };

const STEPS: readonly Step[] = [
  { trigger: /`/, pattern: INLINE_CODE, apply: whole(HIDDEN) },
  {
    trigger: /\]\(/,
    pattern: MARKDOWN_LINK,
    apply(m, mark) {
      mark[m.index] = HIDDEN;
      mark.fill(HIDDEN, m.index + 1 + (m[1] ?? '').length, m.index + m[0].length);
    },
  },
  {
    trigger: /\\/,
    pattern: ESCAPED,
    apply(m, mark) {
      mark[m.index + 1] = SHELTERED;
    },
  },
  { trigger: /\$\$/, pattern: DISPLAY_MATH, apply: whole(SHELTERED) },
  { trigger: /\$/, pattern: INLINE_MATH, apply: whole(SHELTERED) },
  { trigger: /:\/\/|www\./, pattern: URL, apply: whole(SHELTERED) },
];

/** A fenced block runs from its opening fence line to its closing one (an open one to the end); line feeds stay. */
function markFences(text: string, mark: Uint8Array): void {
  let fenceStart = -1;
  let lineStart = 0;
  for (const line of text.split('\n')) {
    const lineEnd = lineStart + line.length;
    if (FENCE.test(line)) {
      if (fenceStart === -1) fenceStart = lineStart;
      else {
        hideKeepingLines(text, mark, fenceStart, lineEnd);
        fenceStart = -1;
      }
    }
    lineStart = lineEnd + 1;
  }
  if (fenceStart !== -1) hideKeepingLines(text, mark, fenceStart, text.length);
}

function hideKeepingLines(text: string, mark: Uint8Array, from: number, to: number): void {
  for (let i = from; i < to; i++) if (text[i] !== '\n') mark[i] = HIDDEN;
}

/** The text with every marked unit replaced by a filler that no pattern above takes as its own. */
function blanked(text: string, mark: Uint8Array): string {
  let out = '';
  for (let i = 0; i < text.length;) {
    const filled = mark[i] !== 0;
    let j = i + 1;
    while (j < text.length && (mark[j] !== 0) === filled) j++;
    out += filled ? '\0'.repeat(j - i) : text.slice(i, j);
    i = j;
  }
  return out;
}
