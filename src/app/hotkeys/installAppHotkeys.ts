// Keys that work anywhere on the page, whatever has the focus. Keys that belong to one place (the
// board's arrows, the editor's own keys, Escape in dialogs) are handled where they belong.
import {
  fitAllCardsAnimated,
  fitSelectionAnimated,
  zoomAroundCenter,
  ZOOM_STEP,
  zoomTo,
  flushNudgeHistory,
} from '../../canvas';
import { pushHistory, useHistoryStore } from '../../history';
import { useCardStore } from '../../store';
import { useEditingStore, useSelectionStore, useUiStore } from '../../session';
import { copyCombinedCards } from '../../card';
import { useVoiceStore, voiceCardNow } from '../../voice';
import { appToast, failMessage } from '../../lib';

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target.tagName === 'INPUT' || target.tagName === 'TEXTAREA';
}

function isFormField(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.tagName === 'INPUT' || target.tagName === 'TEXTAREA');
}

function hoveredCardId(): string | null {
  return document.querySelector('[data-card]:hover')?.getAttribute('data-card') ?? null;
}

/** The card that Ctrl+Enter and Ctrl+Shift+Enter act on: the edited one, else the one under the pointer. */
function targetCardId(): string | null {
  return useEditingStore.getState().editingCardId ?? hoveredCardId();
}

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== '';
}

function toggleVoice(): void {
  const voice = useVoiceStore.getState();
  if (voice.phase === 'recording') void voice.stopAndTranscribe();
  else if (voice.phase === 'idle') void voice.start(voiceCardNow());
}

function toggleShortcuts(): void {
  const ui = useUiStore.getState();
  ui.setSettingsTab(ui.settingsTab === 'shortcuts' ? null : 'shortcuts');
}

function flipCollapsed(id: string): void {
  const placement = useCardStore.getState().placements.get(id);
  if (!placement) return;
  const from = placement.collapsed ?? false;
  useCardStore.getState().setCollapsed(id, !from);
  const editing = useEditingStore.getState();
  if (!from && editing.editingCardId === id) editing.setEditing(null);
  pushHistory({ kind: 'setCollapsed', id, from, to: !from });
}

async function copySelectedNotes(ids: string[]): Promise<void> {
  const result = await copyCombinedCards(ids);
  if (result.ok) appToast(`已複製 ${result.count ?? 0} 張卡的筆記(不含原文區)`, 'success');
  else if (result.reason) appToast(failMessage('複製', result.reason), 'error');
}

/**
 * Handles one key press; true when it claimed the key. Each check ends the handling when it matches,
 * in this order.
 */
export function handleAppHotkey(e: KeyboardEvent): boolean {
  const mod = (e.ctrlKey || e.metaKey) && !e.altKey;
  const plain = !e.ctrlKey && !e.metaKey && !e.altKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const editable = isEditable(e.target);
  const ui = useUiStore.getState();
  // With the settings dialog open nothing behind it may change; the zoom keys stay claimed so the
  // web view never zooms the page itself.
  const behindDialog = ui.settingsTab !== null;
  const claim = (act?: () => void) => {
    e.preventDefault();
    // A held-down key repeats; toggles and one-shot actions act on its first press only.
    if (act) act();
    return true;
  };
  const once = (act: () => void) => () => {
    if (!e.repeat) act();
  };

  if (mod && key === '\\') return claim(once(ui.toggleSidebar));
  if (mod && e.shiftKey && key === 'l') return claim(once(ui.toggleAiPanel));
  if (mod && e.shiftKey && key === 'm') return claim(once(toggleVoice));
  if (key === '?' && plain) return editable ? false : claim(once(toggleShortcuts));

  const zoomIn = key === '=' || key === '+' || e.code === 'NumpadAdd';
  const zoomOut = key === '-' || key === '_' || e.code === 'NumpadSubtract';
  const zoomReset = (key === '0' || e.code === 'Numpad0') && !e.shiftKey;
  if (mod && (zoomIn || zoomOut || zoomReset)) {
    if (behindDialog) return claim();
    if (zoomIn) return claim(() => zoomAroundCenter(ZOOM_STEP));
    if (zoomOut) return claim(() => zoomAroundCenter(1 / ZOOM_STEP));
    return claim(() => zoomTo(1));
  }
  if (behindDialog) return false;

  if (e.shiftKey && plain && (e.code === 'Digit1' || e.code === 'Digit2')) {
    if (editable) return false;
    return claim(() => {
      if (e.code === 'Digit1' || !fitSelectionAnimated()) fitAllCardsAnimated();
    });
  }
  if (mod && key === 'Enter') {
    // A table's commit or the AI panel's send may have taken the key already; a form field keeps its own.
    if (e.defaultPrevented || isFormField(e.target)) return false;
    if (!e.shiftKey && ui.fullscreenCardId !== null) return claim(once(() => ui.setFullscreenCardId(null)));
    const id = targetCardId();
    if (id === null) return false;
    return claim(once(() => (e.shiftKey ? flipCollapsed(id) : ui.setFullscreenCardId(id))));
  }
  if (mod && key === 'z') {
    if (editable) return false;
    const history = useHistoryStore.getState();
    // A nudge run still open is a step of its own, undone before anything older.
    flushNudgeHistory();
    return claim(() => (e.shiftKey ? history.redo() : history.undo()));
  }
  if (mod && key === 'c' && !e.shiftKey) {
    if (editable || useEditingStore.getState().editingCardId !== null || hasTextSelection()) return false;
    const ids = [...useSelectionStore.getState().selectedIds];
    if (ids.length === 0) return false;
    return claim(once(() => void copySelectedNotes(ids)));
  }
  if (mod && key === 'y') {
    if (editable) return false;
    flushNudgeHistory();
    return claim(() => useHistoryStore.getState().redo());
  }
  return false;
}

export function installAppHotkeys(): () => void {
  const listener = (e: KeyboardEvent) => {
    handleAppHotkey(e);
  };
  window.addEventListener('keydown', listener);
  return () => window.removeEventListener('keydown', listener);
}
