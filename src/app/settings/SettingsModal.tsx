import { useEffect, useLayoutEffect, useRef, type ComponentType } from 'react';
import { IconAi, IconAppearance, IconBook, IconFolder, IconKeyboard, useDialogStore } from '../../lib';
import { AiProviderSettings } from '../../ai';
import { useUiStore, type SettingsTab } from '../../session';
import { VoiceSettingsPanel } from '../../voice';
import { AppearanceSettings } from './AppearanceSettings';
import { DataBackupSettings } from './DataBackupSettings';
import { GettingStartedSettings } from './GettingStartedSettings';
import { ShortcutsSettings } from './ShortcutsSettings';
import './settings.css';

interface TabInfo {
  id: SettingsTab;
  label: string;
  Icon: ComponentType<{ width?: number; height?: number }>;
  Page: ComponentType;
}

function AiSettings() {
  return (
    <AiProviderSettings>
      <VoiceSettingsPanel />
    </AiProviderSettings>
  );
}

export const TABS: readonly TabInfo[] = [
  { id: 'guide', label: '新手上路', Icon: IconBook, Page: GettingStartedSettings },
  { id: 'appearance', label: '外觀', Icon: IconAppearance, Page: AppearanceSettings },
  { id: 'ai', label: 'AI 供應商', Icon: IconAi, Page: AiSettings },
  { id: 'data', label: '資料與備份', Icon: IconFolder, Page: DataBackupSettings },
  { id: 'shortcuts', label: '快捷鍵', Icon: IconKeyboard, Page: ShortcutsSettings },
];

/** Layers that stay reachable while the dialog is open: its own overlay, confirmations and toasts. */
const STAYS_LIVE = '.vellora-import-overlay, .vellora-confirm-overlay, .vellora-toast-stack';

const FOCUSABLE =
  'a[href], button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

/** Focusable elements of the layers that stay live, in document order. */
function liveFocusables(root: Element): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(`:is(${STAYS_LIVE}) :is(${FOCUSABLE})`)].filter((el) =>
    el.checkVisibility(),
  );
}

/** The layer's z-index; zero where it has none. */
const stackLevel = (el: Element) => Number.parseInt(getComputedStyle(el).zIndex, 10) || 0;

/**
 * Makes everything beside the dialog unreachable; returns the undo.
 *
 * An inert mark restyles the whole marked subtree on opening and again on closing: hundreds of elements for a
 * board of shown cards, dozens for the toolbar. The overlay already takes every pointer press on what it
 * covers, so those layers are only hidden from assistive technology, and a focus that lands in one is sent
 * back to the live layers. A layer drawn above the overlay is marked inert, as the overlay cannot cover it.
 */
function holdModal(overlay: HTMLElement): () => void {
  const root = overlay.parentElement;
  const siblings = [...(root?.children ?? [])].filter(
    (el): el is HTMLElement => el instanceof HTMLElement && !el.matches(STAYS_LIVE),
  );
  const overlayLevel = stackLevel(overlay);
  const covered = siblings.filter((el) => stackLevel(el) <= overlayLevel);
  const marked = siblings.filter((el) => !covered.includes(el) && !el.inert);
  const hidden = covered.filter((el) => !el.hasAttribute('aria-hidden'));
  for (const el of marked) el.inert = true;
  for (const el of hidden) el.setAttribute('aria-hidden', 'true');

  // Tab from the last live element, or Shift+Tab from the first, walks on into the covered layers.
  let backward = false;
  const onKey = (e: KeyboardEvent) => {
    if (e.key === 'Tab') backward = e.shiftKey;
  };
  const onFocus = (e: FocusEvent) => {
    if (!covered.some((el) => el.contains(e.target as Node))) return;
    const live = root ? liveFocusables(root) : [];
    (backward ? live.at(-1) : live[0])?.focus({ preventScroll: true });
  };
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('focusin', onFocus);
  return () => {
    document.removeEventListener('keydown', onKey, true);
    document.removeEventListener('focusin', onFocus);
    for (const el of marked) el.inert = false;
    for (const el of hidden) el.removeAttribute('aria-hidden');
  };
}

export function SettingsModal() {
  const tab = useUiStore((s) => s.settingsTab);
  return tab === null ? null : <SettingsDialog tab={tab} />;
}

function SettingsDialog({ tab }: { tab: SettingsTab }) {
  const overlay = useRef<HTMLDivElement>(null);
  const nav = useRef<HTMLElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const close = () => useUiStore.getState().setSettingsTab(null);
  // A stored or scripted tab outside the list shows the shortcuts page under an empty heading.
  const current = TABS.find((t) => t.id === tab);
  const Page = current?.Page ?? ShortcutsSettings;

  useLayoutEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const release = holdModal(overlay.current!);
    nav.current?.querySelector<HTMLElement>('button')?.focus({ preventScroll: true });
    return () => {
      release();
      opener?.focus({ preventScroll: true });
    };
  }, []);

  // Each page opens at its top, not at the scroll position the last one was left at.
  useLayoutEffect(() => {
    if (content.current) content.current.scrollTop = 0;
  }, [tab]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || useDialogStore.getState().confirms.length > 0) return;
      e.preventDefault();
      useUiStore.getState().setSettingsTab(null);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <div ref={overlay} className="vellora-import-overlay" onPointerDown={close}>
      <div
        className="vellora-settings"
        role="dialog"
        aria-modal="true"
        aria-label="設定"
        onPointerDown={(e) => e.stopPropagation()}
      >
        <nav ref={nav} className="vellora-settings-nav" aria-label="設定分類">
          <h2>設定</h2>
          {TABS.map(({ id, label, Icon }) => (
            <button
              key={id}
              type="button"
              className={id === tab ? 'vellora-settings-nav-item is-active' : 'vellora-settings-nav-item'}
              aria-current={id === tab ? 'page' : undefined}
              onClick={() => useUiStore.getState().setSettingsTab(id)}
            >
              <span className="vellora-settings-nav-icon">
                <Icon width={14} height={14} />
              </span>
              {label}
            </button>
          ))}
        </nav>
        <section className="vellora-settings-pane">
          <header className="vellora-settings-header">
            <h2>{current?.label ?? ''}</h2>
            <button
              type="button"
              className="vellora-settings-close"
              aria-label="關閉設定"
              title="關閉(Esc)"
              onClick={close}
            >
              <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
                <path d="M2 2l8 8M10 2l-8 8" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
              </svg>
            </button>
          </header>
          <div ref={content} className="vellora-settings-content">
            <Page key={tab} />
          </div>
        </section>
      </div>
    </div>
  );
}
