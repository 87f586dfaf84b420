import type { Card, CardMetadata } from '../store';
import { isPlainObject } from './values';

export const FM_DELIM = '---';

const UUID_PREFIX = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/i;

function isBlankLine(line: string | undefined): boolean {
  return line === '' || line === '\r';
}

/** Text that starts with an empty line gets one extra separator, since every reader skips exactly one. */
function startsWithBlankLine(md: string): boolean {
  return md !== '' && isBlankLine(md.split('\n', 1)[0]);
}

export function buildCardFile(card: Card): string {
  const lines = [FM_DELIM, `id: ${JSON.stringify(card.id)}`];
  if (card.luhmannId !== undefined) lines.push(`luhmannId: ${JSON.stringify(card.luhmannId)}`);
  lines.push(
    `metadata: ${JSON.stringify(card.metadata)}`,
    `createdAt: ${JSON.stringify(card.createdAt)}`,
    `updatedAt: ${JSON.stringify(card.updatedAt)}`,
    FM_DELIM,
  );
  if (startsWithBlankLine(card.md)) lines.push('');
  lines.push(card.md);
  return lines.join('\n');
}

function readValue(raw: string): unknown {
  try {
    return JSON.parse(raw);
  } catch {
    return raw;
  }
}

/** Later lines with the same key win; a Map keeps hostile keys such as "__proto__" inert. */
function readFrontMatter(lines: readonly string[]): Map<string, unknown> {
  const fields = new Map<string, unknown>();
  for (const line of lines) {
    const colon = line.indexOf(':');
    if (colon <= 0) continue;
    fields.set(line.slice(0, colon).trim(), readValue(line.slice(colon + 1).trim()));
  }
  return fields;
}

function timeOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

function luhmannIdOf(value: unknown): string | undefined {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return undefined;
}

/** Any text gives a card: files touched by people or other tools are read as well as can be. */
export function parseCardFile(id: string, text: string, readAt: number = Date.now()): Card {
  const lines = text.split('\n');
  if (lines[0]?.trim() !== FM_DELIM) {
    return { id, md: text, metadata: {}, createdAt: readAt, updatedAt: readAt };
  }
  const closing = lines.findIndex((line, i) => i > 0 && line.trim() === FM_DELIM);
  if (closing === -1) {
    // A hand-written "---" rule or a cut-off file: showing the text whole keeps it from being
    // mistaken for an empty card and lost at the next save or delete.
    console.warn(`[cardFileCodec] ${id}.md 的 frontmatter 沒有結尾的 ---,整份當作內文讀入`);
    return { id, md: text, metadata: {}, createdAt: readAt, updatedAt: readAt };
  }
  const fields = readFrontMatter(lines.slice(1, closing));
  const body = lines.slice(closing + 1);
  if (isBlankLine(body[0])) body.shift();
  const md = body.join('\n');
  const frontId = fields.get('id');
  if (typeof frontId === 'string' && frontId !== id) {
    console.warn(`[cardFileCodec] ${id}.md 的 frontmatter id(${frontId})與檔名不符,以檔名為準`);
  }
  const metadata = fields.get('metadata');
  const luhmannId = luhmannIdOf(fields.get('luhmannId'));
  return {
    id,
    md,
    ...(luhmannId !== undefined ? { luhmannId } : {}),
    metadata: isPlainObject(metadata) ? (metadata as CardMetadata) : {},
    createdAt: timeOr(fields.get('createdAt'), readAt),
    updatedAt: timeOr(fields.get('updatedAt'), readAt),
  };
}

/** A synchronisation service's copy beside a card file: a UUID followed by some suffix. */
export function isConflictCopy(stem: string): boolean {
  return stem.length > 36 && UUID_PREFIX.test(stem);
}
