// The links of one line: "[" text "](" target ")" and "<" address ">". Each is read by a scan forward
// to its closing character. A pattern tried from every opener would cross the same stretch once per
// opener, which on a long line of openers that never close (pasted data, minified text) takes
// seconds. Here each closing character found is kept and reused by every later opener it still
// answers, so a line is scanned about once.

export interface LinkMatch {
  /** Where the link begins in the line, and the index just after it. */
  index: number;
  end: number;
  url: string;
  text: string;
}

const OPENER_RE = /[[<]/g;
const LINK_TEXT_END_RE = /[\]\n]/g;
const TARGET_END_RE = /[)\s]/g;
const ADDRESS_END_RE = /[>\s]/g;

/**
 * The index of the first character of a class at or after a position, the line's length when there
 * is none. Asked with positions that do not go back, it scans each character at most once.
 */
function nextOf(text: string, chars: RegExp): (from: number) => number {
  let searchedFrom = Infinity;
  let found = text.length;
  return (from) => {
    // No character of the class lies in [searchedFrom, found).
    if (from >= searchedFrom && from <= found) return found;
    chars.lastIndex = from;
    found = chars.exec(text)?.index ?? text.length;
    searchedFrom = from;
    return found;
  };
}

/** A search for the leftmost link at or after a position; positions asked must not go back. */
export function linkFinder(text: string): (from: number) => LinkMatch | null {
  const linkTextEnd = nextOf(text, LINK_TEXT_END_RE);
  const targetEnd = nextOf(text, TARGET_END_RE);
  const addressEnd = nextOf(text, ADDRESS_END_RE);

  // Link text and target are each the longest run without their closing character, so the first
  // such character is the only place either can close.
  function bracketLinkAt(at: number): LinkMatch | null {
    const close = linkTextEnd(at + 1);
    if (close === at + 1 || text[close] !== ']' || text[close + 1] !== '(') return null;
    const end = targetEnd(close + 2);
    if (end === close + 2 || text[end] !== ')') return null;
    return { index: at, end: end + 1, url: text.slice(close + 2, end), text: text.slice(at + 1, close) };
  }

  function angleLinkAt(at: number): LinkMatch | null {
    const scheme = text.startsWith('https://', at + 1) ? 8 : text.startsWith('http://', at + 1) ? 7 : 0;
    if (!scheme) return null;
    const start = at + 1 + scheme;
    const end = addressEnd(start);
    if (end === start || text[end] !== '>') return null;
    const url = text.slice(at + 1, end);
    return { index: at, end: end + 1, url, text: url };
  }

  return (from) => {
    OPENER_RE.lastIndex = from;
    for (let opener = OPENER_RE.exec(text); opener; opener = OPENER_RE.exec(text)) {
      const link = opener[0] === '[' ? bracketLinkAt(opener.index) : angleLinkAt(opener.index);
      if (link) return link;
    }
    return null;
  };
}
