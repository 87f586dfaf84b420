import { useCallback, useRef } from 'react';
import { deleteCards } from '../actions';
import { suggestLinks, aiUnavailableHint, isAiReady } from '../ai';
import { pushHistory } from '../history';
import {
  IconAi,
  IconConnection,
  IconFit,
  IconFrame,
  IconImage,
  IconInfo,
  IconTrash,
  IconDoc,
  pointAnchor,
  useWindowPlacement,
} from '../lib';
import { exportCardsAsPdf, exportCardsAsPng, exportSingleCardAsMarkdown } from '../persistence';
import { DEFAULT_CARD_HEIGHT, DEFAULT_CARD_WIDTH, useCardStore, type Box } from '../store';
import { useSelectionStore, useUiStore, useCardMenuStore } from '../session';
import { ColorSwatchRow } from './ColorSwatchRow';
import { useCardInfoStore } from './menuStores';
import { reportExport } from './reportResult';
import { Divider, MenuItem, SectionLabel, SelectionMenu } from './SelectionMenu';
import { useDismiss } from './useDismiss';

const MENU_W = 240;
const FIT_MIN_H = 80;
const FIT_MAX_H = 1200;
const LOG = '[context menu export]';
const MOUSE_ONLY = ['mousedown'] as const;

function resizeTo(id: string, width: number, height: number): void {
  const p = useCardStore.getState().placements.get(id);
  if (!p) return;
  const before: Box = { x: p.x, y: p.y, width: p.width, height: p.height };
  const after: Box = { ...before, width, height };
  useCardStore.getState().setPlacementBox(id, after.x, after.y, after.width, after.height);
  pushHistory({ kind: 'resizeCard', id, before, after });
}

/**
 * The height of the card text with its padding. The card stretches its body, so the body is measured at no height;
 * a titled card's panes scroll by themselves, so what each hides is added.
 */
function contentHeight(body: HTMLElement): number {
  const { flex, height, minHeight } = body.style;
  Object.assign(body.style, { flex: 'none', height: '0px', minHeight: '0px' });
  let measured = body.scrollHeight;
  for (const pane of body.children) {
    if (getComputedStyle(pane).overflowY !== 'visible') measured += pane.scrollHeight - pane.clientHeight;
  }
  Object.assign(body.style, { flex, height, minHeight });
  return measured;
}

/** Fits the card's height to its content, measured on the next frame; only a live card can be measured. */
export function fitToContent(id: string): void {
  if (!useCardStore.getState().placements.has(id)) return;
  requestAnimationFrame(() => {
    const el = document.querySelector(`[data-card="${CSS.escape(id)}"]`);
    const body =
      el?.querySelector<HTMLElement>('.vellora-card-body') ??
      el?.querySelector<HTMLElement>('[contenteditable="true"]');
    const p = useCardStore.getState().placements.get(id);
    if (!body || !p) return;
    resizeTo(id, p.width, Math.min(FIT_MAX_H, Math.max(FIT_MIN_H, contentHeight(body) + 40)));
  });
}

function SingleCardItems({ cardId, x, y, close }: { cardId: string; x: number; y: number; close: () => void }) {
  const color = useCardStore((s) => s.cards.get(cardId)?.metadata.color ?? null);
  const ready = isAiReady();
  const run = (action: () => unknown) => () => {
    close();
    void action();
  };
  const card = () => useCardStore.getState().cards.get(cardId);
  return (
    <>
      <SectionLabel>卡片色彩</SectionLabel>
      <ColorSwatchRow
        className="vellora-context-menu-colors"
        current={typeof color === 'string' ? color : null}
        onPick={(c) => useCardStore.getState().setMetadata(cardId, { color: c })}
      />
      <Divider />
      <MenuItem
        icon={<IconInfo />}
        label="卡片資訊"
        onClick={run(() => useCardInfoStore.getState().open(cardId, x, y))}
      />
      <Divider />
      <MenuItem
        icon={<IconFrame />}
        label="預設大小"
        onClick={run(() => resizeTo(cardId, DEFAULT_CARD_WIDTH, DEFAULT_CARD_HEIGHT))}
      />
      <MenuItem icon={<IconFit />} label="貼合內容" onClick={run(() => fitToContent(cardId))} />
      <Divider />
      <MenuItem
        icon={<IconAi />}
        label="問 AI…"
        dataAi="ask"
        disabled={!ready}
        title={ready ? '送出問題,把回答存成新卡並連回此卡' : aiUnavailableHint()}
        onClick={run(() => useUiStore.getState().setAskAiCardId(cardId))}
      />
      <MenuItem
        icon={<IconConnection />}
        label="分析連結…"
        dataAi="links"
        disabled={!ready}
        title={ready ? '請 AI 從卡片盒裡找出跟這張卡有關的卡,挑好後以 @ 引用寫進筆記' : aiUnavailableHint()}
        onClick={run(() => suggestLinks(cardId))}
      />
      <Divider />
      <MenuItem
        icon={<IconDoc />}
        label="匯出為 .md"
        onClick={run(() => {
          const c = card();
          return (
            c &&
            reportExport(
              () => exportSingleCardAsMarkdown(c),
              () => '已匯出 .md',
              LOG,
            )
          );
        })}
      />
      <MenuItem
        icon={<IconImage />}
        label="匯出為 PNG"
        onClick={run(() =>
          reportExport(
            () => exportCardsAsPng([cardId]),
            () => '已匯出 PNG',
            LOG,
          ),
        )}
      />
      <MenuItem
        icon={<IconDoc />}
        label="匯出為 PDF"
        onClick={run(() =>
          reportExport(
            () => exportCardsAsPdf([cardId]),
            () => '已匯出 PDF',
            LOG,
          ),
        )}
      />
      <Divider />
      <MenuItem
        icon={<IconTrash />}
        label="刪除卡片"
        shortcut="Del"
        danger
        onClick={run(() => deleteCards([cardId]))}
      />
    </>
  );
}

export function CardContextMenu() {
  const { cardId, x, y } = useCardMenuStore();
  const exists = useCardStore((s) => cardId !== null && s.cards.has(cardId));
  const selected = useSelectionStore((s) => s.selectedIds);
  const ref = useRef<HTMLDivElement>(null);
  const close = useCallback(() => useCardMenuStore.getState().close(), []);
  useDismiss(ref, cardId !== null && exists, close, MOUSE_ONLY);
  useWindowPlacement(ref, pointAnchor(x, y));
  if (cardId === null || !exists) return null;
  const many = selected.size >= 2 && selected.has(cardId);
  return (
    <div
      ref={ref}
      role="menu"
      className="vellora-context-menu"
      style={{ position: 'fixed', width: MENU_W }}
      onContextMenu={(e) => e.preventDefault()}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {many ? (
        <SelectionMenu ids={[...selected]} onClose={close} />
      ) : (
        <SingleCardItems cardId={cardId} x={x} y={y} close={close} />
      )}
    </div>
  );
}
