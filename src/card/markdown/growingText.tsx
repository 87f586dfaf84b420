// Text that grows at its end (a streamed answer) drawn in pieces: every piece but the last stays the same
// string as the text grows, so only the last one is parsed and rendered again.
import { memo } from 'react';
import { MarkdownView } from './MarkdownView';

/** Settled pieces are at least this long, so a long answer is a few dozen pieces, not thousands of lines. */
const PIECE_CHARS = 1000;
const NUMBERED_RE = /^\s*\d+\. /;
const QUESTION_RE = /^\s*- \[\?\]/;

/**
 * A line from which blocks may span lines or depend on what follows (code fences, tables, details,
 * question sets), or whose first character is unknown yet: the text is not cut at or after it.
 */
function mayJoinLines(line: string): boolean {
  const first = line.trimStart()[0];
  return first === '`' || first === '<' || first === '|' || QUESTION_RE.test(line);
}

/**
 * Cuts the text at line ends into pieces that parse, each alone, to the blocks they make in the whole:
 * no cut from the first line that may join lines on, and none before a numbered item, whose number
 * counts the items above it. Pieces depend only on the text before their end, so they stay as it grows.
 */
export function growingTextPieces(md: string, pieceChars = PIECE_CHARS): string[] {
  const pieces: string[] = [];
  let start = 0;
  let lineStart = 0;
  for (;;) {
    const lineEnd = md.indexOf('\n', lineStart);
    if (lineEnd < 0 || mayJoinLines(md.slice(lineStart, lineEnd))) break;
    const next = lineEnd + 1;
    if (next - start >= pieceChars) {
      const nextEnd = md.indexOf('\n', next);
      if (nextEnd < 0) break;
      const nextLine = md.slice(next, nextEnd);
      if (!NUMBERED_RE.test(nextLine) && !mayJoinLines(nextLine)) {
        pieces.push(md.slice(start, lineEnd));
        start = next;
      }
    }
    lineStart = next;
  }
  pieces.push(md.slice(start));
  return pieces;
}

/** Card text that grows while shown; each settled piece keeps its drawing from the frame before. */
export const GrowingMarkdownView = memo(function GrowingMarkdownView({
  md,
  pieceChars = PIECE_CHARS,
}: {
  md: string;
  pieceChars?: number;
}) {
  return growingTextPieces(md, pieceChars).map((piece, i) => <MarkdownView key={i} md={piece} />);
});
