// The body of a card that is not being edited: the read-only text, or the split panes.

import { memo, useLayoutEffect, useRef, type UIEvent } from 'react';
import {
  MarkdownView,
  cardLayout,
  AUTOFIT_MIN_H,
  blocksSpan,
  fitCardHeight,
  splitCardHeight,
  zoomOf,
  observeResize,
  getCardScroll,
  saveCardScroll,
  sourceScrollKey,
} from '../../card';
import { useCardStore, type Card, changedSinceLoad } from '../../store';

/** Past this many characters a flat body draws only the part its box can show, so a huge card cannot stall the board. */
export const FLAT_FULL_TEXT_CHARS = 20_000;

/** The start of a long text that fills a box of this size, cut at a line end. */
export function visiblePrefix(md: string, width: number, height: number): string {
  if (md.length <= FLAT_FULL_TEXT_CHARS) return md;
  // Narrowest glyphs and the most compact lines give the most characters a box can show.
  const budget = Math.ceil(Math.max(width, 1) / 4) * Math.ceil(Math.max(height, 1) / 13) + 200;
  if (md.length <= budget) return md;
  const cut = md.lastIndexOf('\n', budget);
  return md.slice(0, cut > 0 ? cut : budget);
}

export const StaticCardBody = memo(function StaticCardBody({ card }: { card: Card }) {
  return cardLayout(card) === 'flat' ? <FlatCardBody card={card} /> : <SplitCardBody card={card} />;
});

function FlatCardBody({ card }: { card: Card }) {
  const placement = useCardStore((s) => s.placements.get(card.id));
  const offset = getCardScroll(card.id);
  const md = visiblePrefix(card.md, placement?.width ?? 0, (placement?.height ?? 0) + offset);
  return (
    <div className="vellora-card-body">
      <div
        className="vellora-card-body-inner"
        style={offset > 0 ? { transform: `translateY(${-offset}px)`, willChange: 'transform' } : undefined}
      >
        {md && <MarkdownView md={md} />}
      </div>
    </div>
  );
}

/**
 * Title cell, notes and the source or question pane, each scrolling by itself. A card whose text changed since
 * the box was loaded follows their height; an unchanged one keeps its stored height, as its painted look does.
 */
export function SplitCardBody({ card }: { card: Card }) {
  const body = useRef<HTMLDivElement>(null);
  const layout = cardLayout(card);

  useLayoutEffect(() => {
    const element = body.current;
    const root = element?.closest('[data-card]');
    const title = element?.querySelector('.vellora-split-title');
    if (!element || !root || !title) return;
    const notes = element.querySelector<HTMLElement>('.vellora-split-notes');
    const pane = element.querySelector<HTMLElement>('.vellora-source-body, .vellora-qa-list');
    // Writing scrollTop forces a layout even when it stays 0: only a remembered scroll is restored, so a
    // frame that mounts many cards lays out once, in its rendering.
    const notesScroll = getCardScroll(card.id);
    const paneScroll = getCardScroll(sourceScrollKey(card.id));
    if (notes && notesScroll > 0) notes.scrollTop = notesScroll;
    if (pane && paneScroll > 0) pane.scrollTop = paneScroll;

    // Fitted once the title is laid out, alongside every other card mounting in the same frame.
    return observeResize(title, () => {
      const current = useCardStore.getState().cards.get(card.id);
      if (!current || !changedSinceLoad(current) || (layout === 'titled' && current.metadata.manualHeight === true))
        return undefined;
      const zoom = zoomOf(root);
      const toolbar = root.querySelector('[data-card-toolbar]');
      const folded = element.querySelector('.vellora-source:not([open])');
      const toolbarH = toolbar ? toolbar.getBoundingClientRect().height / zoom : 0;
      const natural = splitCardHeight(card.id, {
        titleH: title.getBoundingClientRect().height / zoom,
        notesH: blocksSpan(notes ? [...notes.children] : []),
        plain: layout === 'titled',
        collapsedBarH: folded ? folded.getBoundingClientRect().height / zoom : null,
      });
      return () => fitCardHeight(card.id, Math.max(AUTOFIT_MIN_H, toolbarH + natural));
    });
  }, [card, layout]);

  const remember = (event: UIEvent<HTMLDivElement>) => {
    const target = event.target as HTMLElement;
    if (target.matches('.vellora-split-notes')) saveCardScroll(card.id, target.scrollTop);
    else if (target.matches('.vellora-source-body, .vellora-qa-list'))
      saveCardScroll(sourceScrollKey(card.id), target.scrollTop);
  };

  return (
    <div
      ref={body}
      className={
        layout === 'qa' ? 'vellora-card-body is-split-preview is-qa-preview' : 'vellora-card-body is-split-preview'
      }
      onScrollCapture={remember}
    >
      <MarkdownView md={card.md} split />
    </div>
  );
}
