import { useEffect, useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { create } from 'zustand';
import { newCardAtCenter } from '../frame/newCardAtCenter';
import { openTimeMachine } from '../frame/timeMachine';
import { IconAi, IconGear, IconPlus, IconTimeMachine, pointAnchor, useWindowPlacement, type Anchor } from '../../lib';
import { isMac } from '../../platform';
import { useUiStore } from '../../session';

interface MoreMenuState {
  open: boolean;
  /** The more button's box when the menu opened. */
  anchor: Anchor;
  /** The toolbar's own new-card button is folded away, so the menu offers it. */
  withNewCard: boolean;
  toggle(button: HTMLElement | null): void;
  close(): void;
}

export const useToolbarMore = create<MoreMenuState>()((set, get) => ({
  open: false,
  anchor: pointAnchor(0, 0),
  withNewCard: false,
  toggle: (button) => {
    if (get().open || !button) {
      set({ open: false });
      return;
    }
    const r = button.getBoundingClientRect();
    const newCard = button.closest('.vellora-toolbar')?.querySelector('.vellora-toolbar-new');
    const withNewCard = !newCard || newCard.getClientRects().length === 0;
    set({ open: true, anchor: { left: r.left, top: r.top, right: r.right, bottom: r.bottom }, withNewCard });
  },
  close: () => set({ open: false }),
}));

const MENU_PLACEMENT = { gap: 6, align: 'end' } as const;

export function ToolbarMore({ moreButton }: { moreButton: RefObject<HTMLButtonElement | null> }) {
  const { anchor, withNewCard, close } = useToolbarMore();
  const aiPanelOpen = useUiStore((s) => s.aiPanelOpen);
  const menu = useRef<HTMLDivElement>(null);
  useWindowPlacement(menu, anchor, MENU_PLACEMENT);

  useLayoutEffect(() => {
    menu.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
  }, []);

  useEffect(() => {
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node;
      if (menu.current?.contains(target) || moreButton.current?.contains(target)) return;
      close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      close();
      moreButton.current?.focus();
    };
    document.addEventListener('pointerdown', onPress, true);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPress, true);
      document.removeEventListener('keydown', onKey);
    };
  }, [close, moreButton]);

  const entry = (label: string, icon: ReactNode, act: () => void, extra = '', hint?: string) => (
    <button
      type="button"
      role="menuitem"
      className={`vellora-canvas-menu-item${extra}`}
      onClick={() => {
        close();
        act();
      }}
    >
      {icon}
      <span className="label">{label}</span>
      {hint && <span className="hint">{hint}</span>}
    </button>
  );

  const ui = useUiStore.getState();
  // The toolbar contains its layout, which would pin a fixed menu to it: the menu lives at the body's end.
  return createPortal(
    <div ref={menu} className="vellora-canvas-menu vellora-toolbar-menu" role="menu">
      {withNewCard &&
        entry('新卡片', <IconPlus width={16} height={16} />, () => newCardAtCenter(), ' vellora-toolbar-more-new')}
      {entry('時光機', <IconTimeMachine width={16} height={16} />, () => openTimeMachine())}
      {entry(
        aiPanelOpen ? '關閉 AI 助理' : '問 AI',
        <IconAi width={16} height={16} />,
        ui.toggleAiPanel,
        '',
        `${isMac ? '⌘' : 'Ctrl'}+Shift+L`,
      )}
      {entry('設定', <IconGear width={16} height={16} />, () => ui.setSettingsTab('ai'))}
    </div>,
    document.body,
  );
}
