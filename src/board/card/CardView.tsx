// The live card on the board: toolbar, badges, body and resize handles, and the markers by which the
// rest of the page finds a card.

import {
  memo,
  Suspense,
  useEffect,
  useMemo,
  useRef,
  type AnimationEvent,
  type CSSProperties,
  type MouseEvent,
  type RefObject,
} from 'react';
import { cardLayout, firstLineTitle, noteStatus, questionStats, storedSourcePaneH, readCardColour } from '../../card';
import { useLinkDraft, COLLAPSED_CARD_H, cursorFor, type ResizeDirection } from '../../canvas';
import { IconBacklink } from '../../lib';
import {
  useCardMenuStore,
  useEditingStore,
  useNewCardFlash,
  useSelectionStore,
  useThemeStore,
  useUiStore,
  useCardZOrderStore,
} from '../../session';
import { useCardStore, useLinkStore, isCollapsed, type Card } from '../../store';
import { extractCardTags } from '../../tag';
import { useCardDrag } from '../interaction/useCardDrag';
import { useCardResize, type CardResizeHandlers } from '../interaction/useCardResize';
import { CardHeaderToolbar } from './CardHeaderToolbar';
import { liftedShadowStyle } from './drawnShadow';
import { LazyCardEditor } from './cardEditor';
import { useCardKeyDown } from './cardKeys';
import { EditorErrorBoundary } from './EditorErrorBoundary';
import { resetToAutoHeight } from './resetToAutoHeight';
import { StaticCardBody } from './StaticCardBody';
import { useCollapseAnimation } from './useCollapseAnimation';
import './cardView.css';

export const COLLAPSED_HEIGHT = COLLAPSED_CARD_H;
const COLOUR_MIX = 22;
const RESIZE_DIRECTIONS: readonly ResizeDirection[] = ['e', 'w', 'n', 's', 'ne', 'nw', 'se', 'sw'];

/** The card's fill as the style sheet mixes it, so it follows the theme without a new render. */
export function cardFillStyle(colour: unknown, draft: boolean): { bg: string; surface2: string | null } {
  const rgb = readCardColour(colour);
  if (!rgb) return { bg: draft ? 'var(--ko-draft-paper)' : 'var(--ko-surface)', surface2: null };
  const css = `rgb(${rgb.join(', ')})`;
  return {
    bg: `color-mix(in srgb, ${css} ${COLOUR_MIX}%, var(--ko-surface))`,
    surface2: `color-mix(in srgb, ${css} ${COLOUR_MIX}%, var(--ko-surface-2))`,
  };
}

function outlineOf(linkTarget: boolean, lifted: boolean): CSSProperties {
  if (linkTarget) return { outline: '3px solid var(--ko-accent)', outlineOffset: 3 };
  if (lifted) return { outline: '2px solid var(--ko-accent)', outlineOffset: -1 };
  return {};
}

export const CardView = memo(function CardView({ cardId }: { cardId: string }) {
  const card = useCardStore((s) => s.cards.get(cardId));
  const placement = useCardStore((s) => s.placements.get(cardId));
  const isSelected = useSelectionStore((s) => s.selectedIds.has(cardId));
  const editedHere = useEditingStore((s) => s.editingCardId === cardId);
  const fullscreenOpen = useUiStore((s) => s.fullscreenCardId !== null);
  const tagFilter = useUiStore((s) => s.tagFilter);
  const backlinkCount = useLinkStore((s) => s.inboundCountByCardId.get(cardId) ?? 0);
  const isLinkDropTarget = useLinkDraft((s) => s.hoverTargetId === cardId);
  const touchOrder = useCardZOrderStore((s) => s.order.get(cardId) ?? 0);
  const isNew = useNewCardFlash((s) => s.ids.has(cardId));
  const theme = useThemeStore((s) => (s.forced ? null : s.resolved));
  const root = useRef<HTMLDivElement>(null);
  const isEditing = editedHere && !fullscreenOpen;
  const collapsed = !!placement && isCollapsed(placement);
  const renderHeight = collapsed ? COLLAPSED_HEIGHT : (placement?.height ?? 0);
  const onKeyDown = useCardKeyDown(cardId, root, collapsed, isEditing);
  const drag = useCardDrag({ cardId, isEditing, collapsed });
  const resize = useCardResize(cardId);
  useCollapseAnimation(root, collapsed, renderHeight);
  useFocusReturn(root, isEditing);

  const shown = useMemo(() => card && shownOf(card), [card]);
  const dimmed = useMemo(
    () => !!card && tagFilter !== null && !extractCardTags(card).includes(tagFilter),
    [card, tagFilter],
  );

  if (!card || !placement || !shown) return null;

  const { status, questions, title, layout } = shown;
  const fill = cardFillStyle(card.metadata.color, status === 'draft');
  const lifted = isSelected || isEditing;
  const draftBorder = status === 'draft' && !fill.surface2;
  // A draft's dashed border would give way to a border image; forced colours drop shadows.
  const drawnShadow =
    lifted && !draftBorder && theme !== null ? liftedShadowStyle(theme, placement.width, renderHeight) : null;
  const sourcePaneH = storedSourcePaneH(card.metadata.sourcePaneH);
  const style: CSSProperties & Record<`--${string}`, string | number> = {
    position: 'absolute',
    left: placement.x,
    top: placement.y,
    width: placement.width,
    height: renderHeight,
    zIndex: isEditing ? 2000 : drag.isDragging || resize.isResizing ? 1000 : touchOrder,
    cursor: isEditing ? 'text' : drag.isDragging ? 'grabbing' : undefined,
    background: fill.bg,
    '--card-bg': fill.bg,
    ...(fill.surface2 ? { '--card-surface-2': fill.surface2 } : {}),
    ...(sourcePaneH !== null ? { '--vl-source-h': `${sourcePaneH}px` } : {}),
    ...outlineOf(isLinkDropTarget, lifted),
    ...drawnShadow,
  };
  const classes = ['vellora-card'];
  if (dimmed) classes.push('is-tag-dimmed');
  if (lifted) classes.push('is-lifted');
  if (drawnShadow) classes.push('has-drawn-shadow');
  if (isNew) classes.push('is-new');
  if (drag.isDragging) classes.push('is-dragging');
  if (draftBorder) classes.push('is-draft');

  const onDoubleClick = (event: MouseEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (collapsed) useCardStore.getState().setCollapsed(cardId, false);
    else if (!isEditing) useEditingStore.getState().setEditing(cardId, { x: event.clientX, y: event.clientY });
  };
  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.stopPropagation();
    useCardMenuStore.getState().open(cardId, event.clientX, event.clientY);
  };
  const onAnimationEnd = (event: AnimationEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget && isNew) useNewCardFlash.getState().done(cardId);
  };

  return (
    <div
      ref={root}
      data-card={cardId}
      data-collapsed={collapsed ? 'true' : 'false'}
      data-editing={isEditing ? 'true' : 'false'}
      data-note-status={status ?? undefined}
      data-qa={questions.total > 0 ? 'true' : undefined}
      data-titled={layout === 'titled' ? 'true' : undefined}
      data-layout={layout}
      aria-label={title || '空白卡片'}
      tabIndex={isEditing ? -1 : 0}
      className={classes.join(' ')}
      style={style}
      onPointerDown={drag.onPointerDown}
      onPointerMove={drag.onPointerMove}
      onPointerUp={drag.onPointerUp}
      onPointerCancel={drag.onPointerUp}
      onLostPointerCapture={drag.onPointerUp}
      onDoubleClick={onDoubleClick}
      onContextMenu={onContextMenu}
      onKeyDown={onKeyDown}
      onAnimationEnd={onAnimationEnd}
    >
      <CardContent
        cardId={cardId}
        card={card}
        shown={shown}
        collapsed={collapsed}
        isEditing={isEditing}
        backlinkCount={backlinkCount}
        resize={resize.handlers}
      />
    </div>
  );
});

/** What a card shows that follows from its text alone: worked out again only when the card changes. */
interface ShownText {
  readonly status: ReturnType<typeof noteStatus>;
  readonly questions: { readonly total: number; readonly answered: number };
  readonly title: string;
  readonly layout: ReturnType<typeof cardLayout>;
}

function shownOf(card: Card): ShownText {
  return {
    status: noteStatus(card.md),
    questions: questionStats(card.md),
    title: firstLineTitle(card.md),
    layout: cardLayout(card),
  };
}

interface CardContentProps {
  readonly cardId: string;
  readonly card: Card;
  readonly shown: ShownText;
  readonly collapsed: boolean;
  readonly isEditing: boolean;
  readonly backlinkCount: number;
  readonly resize: CardResizeHandlers;
}

/** Everything inside the card's frame; a card that only moves does not render it again. */
const CardContent = memo(function CardContent(props: CardContentProps) {
  const { cardId, card, shown, collapsed, isEditing, backlinkCount, resize } = props;
  return (
    <>
      <CardHeaderToolbar
        cardId={cardId}
        collapsed={collapsed}
        centerSlot={collapsed ? <CollapsedTitle title={shown.title} /> : null}
      />
      {!collapsed && !isEditing && <Badges cardId={cardId} shown={shown} backlinkCount={backlinkCount} />}
      {!collapsed && <CardBody card={card} isEditing={isEditing} />}
      {!collapsed && <ResizeHandles cardId={cardId} resize={resize} />}
    </>
  );
});

function CollapsedTitle({ title }: { title: string }) {
  return title ? (
    <span className="vellora-card-collapsed-title">{title}</span>
  ) : (
    <span className="vellora-card-collapsed-title is-empty">(空白卡片)</span>
  );
}

function CardBody({ card, isEditing }: { card: Card; isEditing: boolean }) {
  if (!isEditing || !LazyCardEditor) return <StaticCardBody card={card} />;
  return (
    <EditorErrorBoundary cardId={card.id}>
      <Suspense fallback={<StaticCardBody card={card} />}>
        <LazyCardEditor card={card} />
      </Suspense>
    </EditorErrorBoundary>
  );
}

function Badges({ cardId, shown, backlinkCount }: { cardId: string; shown: ShownText; backlinkCount: number }) {
  const { status } = shown;
  const { total, answered } = shown.questions;
  const openBacklinks = (event: MouseEvent) => {
    event.stopPropagation();
    const ui = useUiStore.getState();
    ui.setSidebarTab('backlinks');
    ui.setSidebarOpen(true);
    useEditingStore.getState().setEditing(cardId);
  };
  if (status !== 'draft' && total === 0 && backlinkCount === 0) return null;
  return (
    <div className="vellora-card-badges">
      {status === 'draft' && total === 0 && <span className="vellora-draft-badge">草稿</span>}
      {total > 0 && (
        <span className="vellora-question-badge" title={`${total} 個問題,${answered} 個已經有卡片回答`}>
          問題集 {answered}/{total}
        </span>
      )}
      {backlinkCount > 0 && (
        <button
          type="button"
          className="vellora-backlink-badge"
          tabIndex={-1}
          title={`${backlinkCount} 張卡連到這裡`}
          aria-label={`${backlinkCount} 張卡連到這裡,開啟反向連結面板`}
          onPointerDown={(event) => event.stopPropagation()}
          onClick={openBacklinks}
        >
          <IconBacklink width={11} height={11} />
          {backlinkCount}
        </button>
      )}
    </div>
  );
}

function ResizeHandles({ cardId, resize }: { cardId: string; resize: CardResizeHandlers }) {
  return (
    <>
      {RESIZE_DIRECTIONS.map((direction) => (
        <div
          key={direction}
          className={`vellora-resize-edge vellora-resize-${direction}`}
          style={{ cursor: cursorFor(direction) }}
          onPointerDown={resize.makeResizeDown(direction)}
          onPointerMove={resize.onResizeMove}
          onPointerUp={resize.onResizeUp}
          onPointerCancel={resize.onResizeUp}
          onLostPointerCapture={resize.onResizeUp}
          onDoubleClick={
            direction === 'n' || direction === 's'
              ? (event) => {
                  event.stopPropagation();
                  resetToAutoHeight(cardId);
                }
              : undefined
          }
        />
      ))}
    </>
  );
}

/** When editing ends and the focus has fallen back to the page, the card takes it. */
function useFocusReturn(root: RefObject<HTMLDivElement | null>, isEditing: boolean): void {
  const wasEditing = useRef(isEditing);
  useEffect(() => {
    if (wasEditing.current && !isEditing && document.activeElement === document.body) {
      root.current?.focus({ preventScroll: true });
    }
    wasEditing.current = isEditing;
  }, [root, isEditing]);
}
