// Where a card's source block starts, and its lines, by the one source-block test.
import { DETAILS_CLOSE_RE, DETAILS_OPEN_RE, SUMMARY_LINE_RE, detailsIsSource } from './patterns';

/** The summary of a details block: its first non-blank line after the opening line, if it is one. */
function summaryAfter(lines: readonly string[], open: number): { text: string; at: number } | null {
  for (let i = open + 1; i < lines.length; i++) {
    const line = lines[i] ?? '';
    if (line.trim() === '') continue;
    const summary = SUMMARY_LINE_RE.exec(line);
    return summary ? { text: summary[1] ?? '', at: i } : null;
  }
  return null;
}

function opensSource(lines: readonly string[], index: number): boolean {
  const open = DETAILS_OPEN_RE.exec(lines[index] ?? '');
  return open !== null && detailsIsSource(open[1] ?? '', summaryAfter(lines, index)?.text ?? '');
}

/** The index of the first line, at any depth, that opens a source block; -1 without one. */
export function firstSourceBlockLine(lines: readonly string[]): number {
  return lines.findIndex((_, index) => opensSource(lines, index));
}

/** The trimmed, non-empty lines inside the top-level source blocks, nested blocks' tag lines left out. */
export function sourceText(md: string): string {
  const lines = md.split('\n');
  const out: string[] = [];
  let depth = 0;
  let collecting = false;
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i] ?? '';
    if (DETAILS_OPEN_RE.test(line)) {
      if (depth === 0 && opensSource(lines, i)) {
        collecting = true;
        const summary = summaryAfter(lines, i);
        if (summary) i = summary.at;
      }
      depth++;
      continue;
    }
    if (DETAILS_CLOSE_RE.test(line) && depth > 0) {
      depth--;
      if (depth === 0) collecting = false;
      continue;
    }
    if (collecting && line.trim() !== '') out.push(line.trim());
  }
  return out.join('\n');
}
