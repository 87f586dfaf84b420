// Cards leaving the program one by one: their text as Markdown files, a PNG picture of each, and a
// PDF of one card per page. Files leave through the save bridge.
import { useCardStore, type Card, type Placement } from '../store';
import { flushActiveEditor } from '../session';
import { pictureCard } from './cardPicture';
import { pickFilename, today } from './fileNames';
import { base64ToBytes } from '../lib';
import { saveFilesToFolder, saveSingleFile, type CountResult, type SaveResult } from './saveBridge';

export const NO_CARDS_TO_EXPORT = '沒有卡片可匯出';

export interface ExportTarget {
  card: Card;
  placement: Placement;
}

/** The cards among the ids that exist and lie on the board, in the given order. */
export function collectTargets(ids: readonly string[] | undefined): ExportTarget[] {
  flushActiveEditor();
  const { cards, placements } = useCardStore.getState();
  const targets: ExportTarget[] = [];
  for (const id of ids ?? [...placements.keys()]) {
    const card = cards.get(id);
    const placement = placements.get(id);
    if (card && placement) targets.push({ card, placement });
  }
  return targets;
}

function counted(result: SaveResult, count: number): CountResult {
  return result.ok ? { ok: true, count } : { ok: false, count: 0, reason: result.reason };
}

export function exportSingleCardAsMarkdown(card: Card): Promise<SaveResult> {
  flushActiveEditor();
  const current = useCardStore.getState().cards.get(card.id) ?? card;
  return saveSingleFile(
    current.md,
    `${pickFilename(current)}.md`,
    [{ name: 'Markdown', extensions: ['md'] }],
    'text/markdown',
  );
}

/** Null: every card of the box, library cards included. */
export async function exportCardsAsSeparateFiles(ids: readonly string[] | null): Promise<CountResult> {
  flushActiveEditor();
  const cards =
    ids === null ? [...useCardStore.getState().cards.values()] : collectTargets(ids).map((target) => target.card);
  if (cards.length === 0) return { ok: false, count: 0, reason: NO_CARDS_TO_EXPORT };
  const files = cards.map((card) => ({ name: `${pickFilename(card)}.md`, content: card.md }));
  return saveFilesToFolder(files, `vellora-${today()}.zip`);
}

export function exportSelectedCardsAsSeparateFiles(ids: readonly string[]): Promise<CountResult> {
  return exportCardsAsSeparateFiles(ids);
}

/** Entry names of one archive: a taken name gets -2, -3… before its extension; case counts. */
export function uniqueEntryName(taken: Set<string>, name: string): string {
  let candidate = name;
  const dot = name.lastIndexOf('.');
  for (let n = 2; taken.has(candidate); n++) {
    candidate = dot < 0 ? `${name}-${n}` : `${name.slice(0, dot)}-${n}${name.slice(dot)}`;
  }
  taken.add(candidate);
  return candidate;
}

export async function exportCardsAsPng(ids?: readonly string[]): Promise<CountResult> {
  const targets = collectTargets(ids);
  const [only] = targets;
  if (!only) return { ok: false, count: 0, reason: NO_CARDS_TO_EXPORT };
  if (targets.length === 1) {
    const png = base64ToBytes(await pictureCard(only.card, only.placement));
    const saved = await saveSingleFile(
      png,
      `${pickFilename(only.card)}.png`,
      [{ name: 'PNG 圖片', extensions: ['png'] }],
      'image/png',
    );
    return counted(saved, 1);
  }
  const { default: JSZip } = await import('jszip');
  const zip = new JSZip();
  const taken = new Set<string>();
  for (const { card, placement } of targets) {
    zip.file(uniqueEntryName(taken, `${pickFilename(card)}.png`), await pictureCard(card, placement), { base64: true });
  }
  const bytes = await zip.generateAsync({ type: 'uint8array', compression: 'STORE' });
  const saved = await saveSingleFile(
    bytes,
    `vellora-png-${today()}.zip`,
    [{ name: 'Zip 壓縮檔', extensions: ['zip'] }],
    'application/zip',
  );
  return counted(saved, targets.length);
}

const PAGE_W = 210;
const PAGE_H = 297;
const MARGIN = 20;

/** Where a picture of this size lies on an A4 page, in mm: centred, within the margins, undistorted. */
export function pdfImageBox(width: number, height: number): { x: number; y: number; w: number; h: number } {
  const ratio = width / height;
  let w = PAGE_W - 2 * MARGIN;
  let h = w / ratio;
  if (h > PAGE_H - 2 * MARGIN) {
    h = PAGE_H - 2 * MARGIN;
    w = h * ratio;
  }
  return { x: (PAGE_W - w) / 2, y: (PAGE_H - h) / 2, w, h };
}

/** The pixel size of a PNG, read from its header. */
function pngSize(bytes: Uint8Array): { width: number; height: number } {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return { width: view.getUint32(16), height: view.getUint32(20) };
}

export async function exportCardsAsPdf(ids?: readonly string[]): Promise<CountResult> {
  const targets = collectTargets(ids);
  if (targets.length === 0) return { ok: false, count: 0, reason: NO_CARDS_TO_EXPORT };
  const { jsPDF } = await import('jspdf');
  const pdf = new jsPDF({ unit: 'mm', format: 'a4', orientation: 'portrait' });
  for (const [index, { card, placement }] of targets.entries()) {
    const png = base64ToBytes(await pictureCard(card, placement));
    const { width, height } = pngSize(png);
    const { x, y, w, h } = pdfImageBox(width, height);
    if (index > 0) pdf.addPage('a4', 'portrait');
    pdf.addImage(png, 'PNG', x, y, w, h);
  }
  const bytes = new Uint8Array(pdf.output('arraybuffer'));
  const saved = await saveSingleFile(
    bytes,
    `vellora-${today()}.pdf`,
    [{ name: 'PDF 文件', extensions: ['pdf'] }],
    'application/pdf',
  );
  return counted(saved, targets.length);
}
