// The board, link and section menus.

import { useCallback, useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { createCardAt, createCardWithMd } from '../actions';
import { pushHistory } from '../history';
import {
  IconAi,
  IconBlank,
  IconNote,
  IconQuestion,
  IconSearch,
  IconSection,
  pointAnchor,
  useWindowPlacement,
} from '../lib';
import {
  newBlankCardMd,
  newCardMd,
  newQuestionSetMd,
  SECTION_COLORS,
  toKindOf,
  fromKindOf,
  useLinkStore,
  useSectionStore,
} from '../store';
import { useEditingStore, useLinkSelection, useSelectionStore, useUiStore } from '../session';
import {
  reverseLink,
  useCanvasContextMenu,
  useLinkContextMenu,
  useSectionContextMenu,
  useSectionEditor,
} from './menuStores';
import { addSectionAt, deleteSection } from './sectionActions';
import { SectionSwatch } from './SectionSwatch';
import { useDismiss } from './useDismiss';

interface ItemProps {
  readonly icon?: ReactNode;
  readonly label: string;
  readonly hint?: string;
  readonly danger?: boolean;
  readonly disabled?: boolean;
  readonly title?: string;
  readonly onClick: () => void;
}

function Item(p: ItemProps) {
  return (
    <button
      type="button"
      role="menuitem"
      className={p.danger ? 'vellora-canvas-menu-item danger is-danger' : 'vellora-canvas-menu-item'}
      disabled={p.disabled}
      title={p.title ?? p.hint}
      onClick={p.onClick}
    >
      {p.icon !== undefined && <span className="icon">{p.icon}</span>}
      <span className="label">{p.label}</span>
      {p.hint && <span className="hint">{p.hint}</span>}
    </button>
  );
}

const Divider = () => <div className="vellora-canvas-menu-divider" />;

function MenuBox(props: {
  x: number;
  y: number;
  w: number;
  className?: string;
  onClose: () => void;
  outside: readonly ('mousedown' | 'contextmenu')[];
  /** Closes on a pointer press outside, caught on the window before any other handler, without a timer. */
  pressFirst?: boolean;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const { onClose, pressFirst } = props;
  useDismiss(ref, true, onClose, props.outside);
  useEffect(() => {
    if (!pressFirst) return;
    const onDown = (e: PointerEvent) => {
      if (ref.current && e.target instanceof Node && ref.current.contains(e.target)) return;
      onClose();
    };
    window.addEventListener('pointerdown', onDown, true);
    return () => window.removeEventListener('pointerdown', onDown, true);
  }, [pressFirst, onClose]);
  useWindowPlacement(ref, pointAnchor(props.x, props.y));
  const style: CSSProperties = { position: 'fixed', width: props.w };
  return (
    <div
      ref={ref}
      role="menu"
      className={props.className ?? 'vellora-canvas-menu'}
      style={style}
      onContextMenu={(e) => e.preventDefault()}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {props.children}
    </div>
  );
}

const PRESS_AND_MENU = ['mousedown', 'contextmenu'] as const;
const NO_TIMER_LISTENERS = [] as const;

function focusSearch(): void {
  const input = document.querySelector<HTMLInputElement>('.vellora-searchbar input');
  input?.focus();
  input?.select();
}

export function CanvasContextMenu() {
  const menu = useCanvasContextMenu();
  const close = useCallback(() => useCanvasContextMenu.getState().close(), []);
  if (!menu.open) return null;
  const run = (action: () => unknown) => () => {
    close();
    action();
  };
  const { worldX: wx, worldY: wy } = menu;
  return (
    <MenuBox x={menu.screenX} y={menu.screenY} w={220} onClose={close} outside={PRESS_AND_MENU}>
      <Item icon={<IconNote />} label="新卡片" onClick={run(() => createCardAt(wx, wy))} />
      <Item icon={<IconQuestion />} label="問題集" onClick={run(() => createCardWithMd(wx, wy, newQuestionSetMd()))} />
      <Item icon={<IconBlank />} label="空白卡片" onClick={run(() => createCardWithMd(wx, wy, newBlankCardMd()))} />
      <Item icon={<IconSection />} label="群組" hint="Ctrl+G" onClick={run(() => addSectionAt(wx, wy))} />
      <Divider />
      <Item
        icon={<IconAi />}
        label="AI 助理"
        hint="Ctrl+Shift+L"
        onClick={run(() => useUiStore.getState().setAiPanelOpen(true))}
      />
      <Item icon={<IconSearch />} label="搜尋" hint="Ctrl+K" onClick={run(focusSearch)} />
    </MenuBox>
  );
}

export function LinkContextMenu() {
  const { linkId, screenX, screenY } = useLinkContextMenu();
  const link = useLinkStore((s) => (linkId === null ? undefined : s.links.get(linkId)));
  const close = useCallback(() => useLinkContextMenu.getState().close(), []);
  if (!link) return null;
  const run = (action: () => void) => () => {
    close();
    action();
  };
  const isWikilink = link.type === 'wikilink';
  return (
    <MenuBox
      x={screenX}
      y={screenY}
      w={180}
      className="vellora-canvas-menu vellora-link-menu"
      onClose={close}
      outside={NO_TIMER_LISTENERS}
      pressFirst
    >
      <Item
        label="刪除連線"
        hint="Del"
        danger
        onClick={run(() => {
          useLinkStore.getState().removeLink(link.id);
          useLinkSelection.getState().select(null);
          pushHistory({ kind: 'removeLink', link });
        })}
      />
      <Item
        label="反轉方向"
        disabled={isWikilink}
        title={isWikilink ? '引用產生的連線跟著內文走,不能反轉' : undefined}
        onClick={run(() => {
          const after = reverseLink(link);
          useLinkStore.getState().removeLink(link.id);
          useLinkStore.getState().addLink(after);
          pushHistory({ kind: 'reverseLink', before: link, after });
        })}
      />
      <Item
        label="選取兩端的卡"
        onClick={run(() => {
          const ids: string[] = [];
          if (fromKindOf(link) === 'card') ids.push(link.fromId);
          if (toKindOf(link) === 'card') ids.push(link.toId);
          useEditingStore.getState().setEditing(null);
          useLinkSelection.getState().select(null);
          useSelectionStore.getState().set(ids);
        })}
      />
    </MenuBox>
  );
}

export function SectionContextMenu() {
  const menu = useSectionContextMenu();
  const section = useSectionStore((s) => (menu.sectionId === null ? undefined : s.sections.get(menu.sectionId)));
  const close = useCallback(() => useSectionContextMenu.getState().close(), []);
  if (!menu.open || !section) return null;
  const run = (action: () => unknown) => () => {
    close();
    action();
  };
  const { worldX: wx, worldY: wy } = menu;
  return (
    <MenuBox x={menu.screenX} y={menu.screenY} w={220} onClose={close} outside={PRESS_AND_MENU}>
      <Item icon={<IconNote />} label="新卡片" onClick={run(() => createCardWithMd(wx, wy, newCardMd()))} />
      <Item icon={<IconQuestion />} label="問題集" onClick={run(() => createCardWithMd(wx, wy, newQuestionSetMd()))} />
      <Item icon={<IconBlank />} label="空白卡片" onClick={run(() => createCardWithMd(wx, wy, newBlankCardMd()))} />
      <Divider />
      <Item
        icon={<IconSection />}
        label="編輯群組…"
        onClick={run(() => useSectionEditor.getState().open(section.id))}
      />
      <Divider />
      <div className="vellora-section-menu-caption">顏色</div>
      <div className="vellora-section-menu-colors">
        {SECTION_COLORS.map((color) => (
          <SectionSwatch
            key={color}
            color={color}
            size={22}
            current={section.color === color}
            onClick={run(() => useSectionStore.getState().updateSection(section.id, { color }))}
          />
        ))}
      </div>
      <Divider />
      <Item label="刪除群組" danger onClick={run(() => deleteSection(section.id))} />
    </MenuBox>
  );
}
