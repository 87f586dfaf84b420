// Reading a table's raw lines into cells for display.
import { isBlank } from './patterns';

export type CellAlign = 'left' | 'center' | 'right' | undefined;

export interface ParsedTable {
  header: string[];
  aligns: CellAlign[];
  rows: string[][];
}

function splitCells(line: string): string[] {
  let inner = line.trim();
  if (inner.startsWith('|')) inner = inner.slice(1);
  if (inner.endsWith('|')) inner = inner.slice(0, -1);
  return inner.split('|').map((cell) => cell.trim());
}

function alignOf(cell: string): CellAlign {
  const left = cell.startsWith(':');
  const right = cell.endsWith(':');
  if (left && right) return 'center';
  if (right) return 'right';
  return left ? 'left' : undefined;
}

/** Null when fewer than two non-blank lines remain. Rows are padded or cut to the header's width. */
export function parseTable(raw: string): ParsedTable | null {
  const lines = raw.split('\n').filter((line) => !isBlank(line));
  const [headerLine, alignLine, ...rowLines] = lines;
  if (headerLine === undefined || alignLine === undefined) return null;
  const header = splitCells(headerLine);
  const aligns = splitCells(alignLine).map(alignOf);
  const rows = rowLines.map((line) => {
    const cells = splitCells(line).slice(0, header.length);
    while (cells.length < header.length) cells.push('');
    return cells;
  });
  return { header, aligns, rows };
}
