// Heights of a split card's cells and of the card around them: the notes box, the source or question
// pane, the folded source bar, and the card's change when a pane is folded, resized or dragged.

import { useCardStore, type CardMetadata } from '../../store';
import { holdHeightFit, SOURCE_PANE_MAX_H, useUiStore } from '../../session';

const SPLIT_NOTES_PAD = 24;
export const NOTES_MAX_H = 4_000;
export { SOURCE_PANE_MAX_H };
export const NOTES_MIN_H = 44;
const NOTES_AUTO_MAX_H = 480;
export const SOURCE_PANE_MIN_H = 80;
export const COLLAPSED_SOURCE_BAR_H = 39;
export const AUTOFIT_MIN_H = 80;
export const AUTOFIT_MAX_H = 20_000;
export const EDITOR_PAD_V = 44;
export const EDITOR_BOTTOM_SLACK = 16;
const MIN_CARD_H = 80;
export const DRAG_SLOP = 4;
export const CARET_MARGIN = 12;

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

/** Only positive finite numbers count as a set pane height; anything else falls back to the default. */
function positiveHeight(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null;
}

/** A stored source pane height within the limits a drag keeps to: a hand-edited 100,000 makes no 100,000 px card. */
export function storedSourcePaneH(value: unknown): number | null {
  const h = positiveHeight(value);
  return h === null ? null : clamp(h, SOURCE_PANE_MIN_H, SOURCE_PANE_MAX_H);
}

export function notesPaneHeightOf(cardId: string): number | null {
  const h = positiveHeight(useCardStore.getState().cards.get(cardId)?.metadata.notesPaneH);
  return h === null ? null : clamp(h, NOTES_MIN_H, NOTES_MAX_H);
}

export function sourcePaneHeightOf(cardId: string): number {
  return (
    storedSourcePaneH(useCardStore.getState().cards.get(cardId)?.metadata.sourcePaneH) ??
    useUiStore.getState().sourcePaneH
  );
}

export interface SplitMeasures {
  readonly titleH: number;
  readonly notesH: number;
  /** The titled layout: a title and notes, no pane. */
  readonly plain: boolean;
  /** Height of the folded source bar, or null while the source is open (or there is none). */
  readonly collapsedBarH: number | null;
}

/** Height of a split body below the toolbar: title cell, notes box and pane, with no gap. */
export function splitCardHeight(cardId: string, { titleH, notesH, plain, collapsedBarH }: SplitMeasures): number {
  if (plain) return titleH + notesH + SPLIT_NOTES_PAD;
  const notesBox = notesPaneHeightOf(cardId) ?? clamp(notesH + SPLIT_NOTES_PAD, NOTES_MIN_H, NOTES_AUTO_MAX_H);
  if (collapsedBarH !== null) return titleH + notesBox + collapsedBarH;
  return titleH + notesBox + sourcePaneHeightOf(cardId);
}

/** Vertical span of a run of blocks: inner margins count, the outer ones do not. */
export function blocksSpan(elements: readonly Element[]): number {
  const first = elements[0];
  const last = elements[elements.length - 1];
  if (!first || !last) return 0;
  const top = first.getBoundingClientRect().top;
  const bottom = last.getBoundingClientRect().bottom;
  return Math.max(0, bottom - top) / zoomOf(first);
}

/** The scale of the board around an element: its drawn height over its layout height. */
export function zoomOf(element: Element): number {
  const html = element as HTMLElement;
  const layoutH = html.offsetHeight;
  if (!layoutH) return 1;
  const ratio = element.getBoundingClientRect().height / layoutH;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

/** Sets the card's placed height in whole pixels, keeping the width, when it differs by more than 1 px; during a
 * drag, with its next write. */
export function fitCardHeight(cardId: string, natural: number): void {
  const height = Math.round(natural);
  const { placements, resizePlacement } = useCardStore.getState();
  const placement = placements.get(cardId);
  if (!placement || Math.abs(placement.height - height) <= 1 || holdHeightFit(cardId, height)) return;
  resizePlacement(cardId, placement.width, height);
}

/** Folding the source shrinks the card by the open pane less its head bar; unfolding grows it back. */
export function resizeCardForSourceToggle(head: Element, collapsing: boolean): void {
  const cardElement = head.closest('[data-card]');
  const cardId = cardElement?.getAttribute('data-card');
  if (!cardId) return;
  const placement = useCardStore.getState().placements.get(cardId);
  if (!placement) return;
  const zoom = zoomOf(head);
  const headH = head.getBoundingClientRect().height / zoom;
  const pane = head.closest('.vellora-source');
  const change = collapsing
    ? -((pane ? pane.getBoundingClientRect().height / zoom : headH) - headH)
    : sourcePaneHeightOf(cardId) - headH;
  const height = Math.max(MIN_CARD_H, Math.round(placement.height + change));
  if (height !== placement.height) useCardStore.getState().resizePlacement(cardId, placement.width, height);
}

type PaneField = 'sourcePaneH' | 'notesPaneH';

export interface PaneResize {
  readonly field: PaneField;
  readonly h0: number;
}

/** Which pane a resize handle changes, read from the card's element; null when it changes none. */
export function startPaneResize(cardId: string, direction: string): PaneResize | null {
  if (!direction.includes('n') && !direction.includes('s')) return null;
  const root = document.querySelector(`[data-card="${CSS.escape(cardId)}"]`);
  const body = root?.querySelector('.is-split-preview, .is-split');
  if (!root || !body || body.matches('.is-split-plain')) return null;
  const pane = body.querySelector('.vellora-source, .vellora-qa');
  if (!pane) return null;
  const zoom = zoomOf(root);
  const folded = pane.matches('.vellora-source:not([open])') || body.matches('.is-source-collapsed');
  if (direction.includes('s') && !folded) {
    const h = pane.getBoundingClientRect().height / zoom;
    return { field: 'sourcePaneH', h0: h > 0 ? h : sourcePaneHeightOf(cardId) };
  }
  const notes = body.querySelector('.vellora-split-notes, [contenteditable="true"]');
  const h = notes ? notes.getBoundingClientRect().height / zoom : 0;
  return { field: 'notesPaneH', h0: h > 0 ? h : NOTES_MIN_H };
}

/** Writes the pane's new height; answers the change that was applied, which the card's height takes. */
export function applyPaneResize(cardId: string, resize: PaneResize, dHeight: number): number {
  const [lo, hi] = resize.field === 'sourcePaneH' ? [SOURCE_PANE_MIN_H, SOURCE_PANE_MAX_H] : [NOTES_MIN_H, NOTES_MAX_H];
  const next = Math.round(clamp(resize.h0 + dHeight, lo, hi));
  useCardStore.getState().setMetadata(cardId, { [resize.field]: next });
  return next - resize.h0;
}

export type PaneHeights = Pick<CardMetadata, 'sourcePaneH' | 'notesPaneH'>;

/** The pane heights a card has now, for an undo step that puts them back. */
export function paneHeightsOf(cardId: string): PaneHeights {
  const metadata = useCardStore.getState().cards.get(cardId)?.metadata;
  return { sourcePaneH: metadata?.sourcePaneH, notesPaneH: metadata?.notesPaneH };
}
