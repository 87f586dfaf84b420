// Text lengths in the page count UTF-16 code units. A cut at a fixed count must not leave half of a
// surrogate pair behind: the host rejects ill-formed text and a lone surrogate renders as garbage.

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

/** The first `max` code units of the text, one fewer when the cut would split a surrogate pair. */
export function cutUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const end = Math.max(0, Math.floor(max));
  if (end > 0 && isHighSurrogate(text.charCodeAt(end - 1)) && isLowSurrogate(text.charCodeAt(end))) {
    return text.slice(0, end - 1);
  }
  return text.slice(0, end);
}

/** The text itself when it has at most `max` code units, else its cut followed by the ellipsis. */
export function cutUnitsWithEllipsis(text: string, max: number, ellipsis = '…'): string {
  return text.length > max ? cutUnits(text, max) + ellipsis : text;
}
