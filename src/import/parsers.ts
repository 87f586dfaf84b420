// Markdown from outside into card records: pasted text cut at separators or headings, one card per
// file, and folders whose path can become a tag line.
import { UnreadableFileError } from '../platform';
import type { Card } from '../store';
import { ENCODING_WARNING, type ImportRecord } from './dedupeAndReport';
import { decodeFile, fixMojibake, normalizeEol } from './textDecode';

export interface ParseResult {
  cards: Card[];
  warnings: ImportRecord[];
  /** Files that could not be read, by their path, with the reason; the others are imported. */
  unread: ImportRecord[];
}

/** A picked file; folder pickers give its path below the picked folder's parent. */
export interface PickedFile {
  readonly name: string;
  readonly webkitRelativePath?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

const UNREADABLE = '讀不到這個檔案,已略過';

function newCard(md: string, now: number): Card {
  return { id: crypto.randomUUID(), md, metadata: {}, createdAt: now, updatedAt: now };
}

// A "---" line after the first; blank lines around it go with the pieces, which are trimmed.
const SEPARATOR = /\n---[^\S\n]*(?=\n)/;
const HEADING_LINE = /^#{1,3}[^\S\n]+\S/;

/** The pieces of pasted text: at "---" lines, else before headings of level 1 to 3, else whole. */
export function splitPasted(text: string): string[] {
  const pieces = SEPARATOR.test(text) ? text.split(SEPARATOR) : splitAtHeadings(text);
  return pieces.map((piece) => piece.trim()).filter((piece) => piece !== '');
}

function splitAtHeadings(text: string): string[] {
  const pieces: string[] = [];
  let current: string[] = [];
  for (const line of text.split('\n')) {
    if (HEADING_LINE.test(line) && current.length > 0) {
      pieces.push(current.join('\n'));
      current = [];
    }
    current.push(line);
  }
  pieces.push(current.join('\n'));
  return pieces;
}

export function parsePastedMarkdown(text: string): ParseResult {
  const now = Date.now();
  const cleaned = normalizeEol(fixMojibake(text)).trim();
  if (cleaned === '') return { cards: [], warnings: [], unread: [] };
  return { cards: splitPasted(cleaned).map((piece) => newCard(piece, now)), warnings: [], unread: [] };
}

const FILE_EXTENSIONS = /\.(md|markdown|txt)$/i;
const FOLDER_EXTENSIONS = /\.(md|markdown)$/i;

/**
 * The card of one file; a text that does not open with a level-1 heading gets the file name as one.
 * A file that cannot be read goes into the unread records and gives no card.
 */
async function readCardFromFile(file: PickedFile, extensions: RegExp, result: ParseResult): Promise<Card | null> {
  let decoded;
  try {
    decoded = await decodeFile(file);
  } catch (error) {
    const reason = error instanceof UnreadableFileError ? error.message : UNREADABLE;
    result.unread.push({ name: file.webkitRelativePath || file.name, reason });
    return null;
  }
  if (decoded.lossy) result.warnings.push({ name: file.name, reason: ENCODING_WARNING });
  const trimmed = decoded.text.trim();
  if (/^#\s/.test(trimmed)) return newCard(trimmed, Date.now());
  // A name may hold a line feed or other control characters, which would break the title line.
  const title = `# ${file.name.replace(extensions, '').replace(/\p{Cc}+/gu, ' ')}`;
  return newCard(trimmed ? `${title}\n\n${trimmed}` : title, Date.now());
}

const emptyResult = (): ParseResult => ({ cards: [], warnings: [], unread: [] });

export async function parseFiles(files: Iterable<PickedFile>): Promise<ParseResult> {
  const result = emptyResult();
  for (const file of files) {
    if (!FILE_EXTENSIONS.test(file.name)) continue;
    const card = await readCardFromFile(file, FILE_EXTENSIONS, result);
    if (card) result.cards.push(card);
  }
  return result;
}

const NOT_TAG_CHARACTER = /[^\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}A-Za-z0-9_-]/gu;

/** The folders of a picked file's path, cleaned into a tag path; empty for a file at the top. */
export function folderTagPath(relativePath: string): string {
  return relativePath
    .split('/')
    .slice(0, -1)
    .filter((segment) => segment !== '')
    .map((segment) => segment.replace(NOT_TAG_CHARACTER, '_'))
    .join('/');
}

export async function parseFolder(files: Iterable<PickedFile>, options: { pathAsTag: boolean }): Promise<ParseResult> {
  const result = emptyResult();
  for (const file of files) {
    if (!FOLDER_EXTENSIONS.test(file.name)) continue;
    const card = await readCardFromFile(file, FOLDER_EXTENSIONS, result);
    if (!card) continue;
    const tagPath = options.pathAsTag ? folderTagPath(file.webkitRelativePath || file.name) : '';
    result.cards.push(tagPath ? { ...card, md: `${card.md}\n\n#${tagPath}` } : card);
  }
  return result;
}

/** An unpacked Heptabase export or an Obsidian vault reads like any folder. */
export const parseHeptabaseOrObsidian = parseFolder;
