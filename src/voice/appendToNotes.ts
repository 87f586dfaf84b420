// Dictated text added to a card's notes: as a bullet just before the source block, or as the last line.
import { firstSourceBlockLine } from '../card';

export function appendToNotes(md: string, text: string): string {
  const lines = md.split('\n');
  const source = firstSourceBlockLine(lines);
  if (source < 0) {
    const kept = md.replace(/\s+$/, '');
    return kept === '' ? text : `${kept}\n${text}`;
  }
  let end = source;
  while (end > 0 && (lines[end - 1] ?? '').trim() === '') end--;
  return [...lines.slice(0, end), `- ${text}`, ...lines.slice(source)].join('\n');
}
