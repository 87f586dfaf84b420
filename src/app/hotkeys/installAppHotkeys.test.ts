// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHistoryStore } from '../../history';
import { useCardStore } from '../../store';
import { useEditingStore, useSelectionStore, useUiStore } from '../../session';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { installAppHotkeys } from './installAppHotkeys';

const flights = vi.hoisted(() => ({
  zoomAroundCenter: vi.fn(),
  zoomTo: vi.fn(),
  fitAllCardsAnimated: vi.fn(),
  fitSelectionAnimated: vi.fn(() => false),
}));
vi.mock('../../canvas/cameraFlights', () => ({ ...flights, ZOOM_STEP: 1.25 }));

type Where = 'body' | 'input' | 'textarea' | 'editor';

function press(init: KeyboardEventInit, where: Where = 'body', prevent = false): KeyboardEvent {
  const target =
    where === 'body'
      ? document.body
      : document.body.appendChild(
          where === 'editor'
            ? Object.assign(document.createElement('div'), { contentEditable: 'true' })
            : document.createElement(where),
        );
  if (prevent) target.addEventListener('keydown', (e) => e.preventDefault(), { once: true });
  const event = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

let uninstall: () => void;

beforeEach(() => {
  resetStores();
  useHistoryStore.getState().clear();
  useUiStore.setState({ settingsTab: null, sidebarOpen: false, aiPanelOpen: false, fullscreenCardId: null });
  useCardStore.getState().hydrate([makeCard('a1b2c3'), makeCard('d4e5f6')], [makePlacement('a1b2c3')]);
  vi.clearAllMocks();
  document.body.innerHTML = '';
  uninstall = installAppHotkeys();
});
afterEach(() => uninstall());

const ctrl = { ctrlKey: true };

describe('global hotkeys', () => {
  it.each([
    {
      name: 'Ctrl+\\ toggles the right sidebar',
      key: { ...ctrl, key: '\\' },
      claimed: true,
      check: () => useUiStore.getState().sidebarOpen,
    },
    {
      name: 'Meta+Shift+L toggles the AI panel',
      key: { metaKey: true, shiftKey: true, key: 'L' },
      claimed: true,
      check: () => useUiStore.getState().aiPanelOpen,
    },
    {
      name: '"?" on the page opens the shortcuts tab',
      key: { shiftKey: true, key: '?' },
      claimed: true,
      check: () => useUiStore.getState().settingsTab === 'shortcuts',
    },
    {
      name: '"?" in a field types',
      key: { shiftKey: true, key: '?' },
      where: 'input' as Where,
      claimed: false,
      check: () => useUiStore.getState().settingsTab === null,
    },
    {
      name: 'Ctrl+= in the editor zooms in',
      key: { ...ctrl, key: '=' },
      where: 'editor' as Where,
      claimed: true,
      check: () => flights.zoomAroundCenter.mock.calls[0]?.[0] === 1.25,
    },
    {
      name: 'Ctrl+keypad minus zooms out',
      key: { ...ctrl, key: '-', code: 'NumpadSubtract' },
      claimed: true,
      check: () => flights.zoomAroundCenter.mock.calls[0]?.[0] === 0.8,
    },
    {
      name: 'Ctrl+0 zooms to 100 %',
      key: { ...ctrl, key: '0', code: 'Digit0' },
      claimed: true,
      check: () => flights.zoomTo.mock.calls[0]?.[0] === 1,
    },
    {
      name: 'Ctrl+Alt+0 (AltGr) is not the modifier',
      key: { ...ctrl, altKey: true, key: '0' },
      claimed: false,
      check: () => flights.zoomTo.mock.calls.length === 0,
    },
    {
      name: 'Shift on the Digit1 key fits all, whatever it types',
      key: { shiftKey: true, key: '!', code: 'Digit1' },
      claimed: true,
      check: () => flights.fitAllCardsAnimated.mock.calls.length === 1,
    },
    {
      name: 'Shift+2 with nothing placed selected fits all',
      key: { shiftKey: true, key: '@', code: 'Digit2' },
      claimed: true,
      check: () => flights.fitAllCardsAnimated.mock.calls.length === 1,
    },
    {
      name: 'Shift+1 in a field types',
      key: { shiftKey: true, key: '!', code: 'Digit1' },
      where: 'textarea' as Where,
      claimed: false,
      check: () => flights.fitAllCardsAnimated.mock.calls.length === 0,
    },
    {
      name: 'Ctrl+Enter over nothing is left alone',
      key: { ...ctrl, key: 'Enter' },
      claimed: false,
      check: () => useUiStore.getState().fullscreenCardId === null,
    },
  ])('$name', ({ key, where, claimed, check }) => {
    expect(press(key, where).defaultPrevented).toBe(claimed);
    expect(check()).toBe(true);
  });

  it('"?" a second time closes the dialog; a held-down "?" does not flicker it', () => {
    press({ key: '?' });
    press({ key: '?', repeat: true });
    expect(useUiStore.getState().settingsTab).toBe('shortcuts');
    press({ key: '?' });
    expect(useUiStore.getState().settingsTab).toBeNull();
  });

  it('Ctrl+Enter shows the edited card full-screen from the editor, closes it again, and spares a prevented key or a form field', () => {
    useEditingStore.getState().setEditing('a1b2c3');
    expect(press({ ...ctrl, key: 'Enter' }, 'textarea', true).defaultPrevented).toBe(true);
    expect(press({ ...ctrl, key: 'Enter' }, 'input').defaultPrevented).toBe(false);
    expect(useUiStore.getState().fullscreenCardId).toBeNull();
    expect(press({ ...ctrl, key: 'Enter' }, 'editor').defaultPrevented).toBe(true);
    expect(useUiStore.getState().fullscreenCardId).toBe('a1b2c3');
    press({ ...ctrl, key: 'Enter' });
    expect(useUiStore.getState().fullscreenCardId).toBeNull();
  });

  it('Ctrl+Shift+Enter collapses the edited card and ends editing; Ctrl+Z and Ctrl+Y undo and redo it', () => {
    useEditingStore.getState().setEditing('a1b2c3');
    const collapsed = () => useCardStore.getState().placements.get('a1b2c3')?.collapsed ?? false;
    expect(press({ ...ctrl, shiftKey: true, key: 'Enter' }, 'editor').defaultPrevented).toBe(true);
    expect([collapsed(), useEditingStore.getState().editingCardId]).toEqual([true, null]);
    expect(press({ ...ctrl, key: 'z' }).defaultPrevented).toBe(true);
    expect(collapsed()).toBe(false);
    press({ ...ctrl, key: 'y' });
    expect(collapsed()).toBe(true);
    press({ ...ctrl, shiftKey: true, key: 'Z' });
    expect(collapsed()).toBe(true);
    expect(press({ ...ctrl, key: 'z' }, 'editor').defaultPrevented).toBe(false);
  });

  it('with the settings dialog open acts on nothing behind it but still claims the zoom keys', () => {
    useEditingStore.getState().setEditing('a1b2c3');
    press({ ...ctrl, shiftKey: true, key: 'Enter' });
    useEditingStore.getState().setEditing('a1b2c3');
    useUiStore.setState({ settingsTab: 'ai' });
    expect(press({ ...ctrl, key: '=' }).defaultPrevented).toBe(true);
    expect(flights.zoomAroundCenter).not.toHaveBeenCalled();
    for (const key of [
      { ...ctrl, key: 'z' },
      { ...ctrl, key: 'y' },
      { ...ctrl, key: 'Enter' },
      { shiftKey: true, key: '!', code: 'Digit1' },
    ]) {
      expect(press(key).defaultPrevented).toBe(false);
    }
    expect(useHistoryStore.getState().past).toHaveLength(1);
    expect(useUiStore.getState().fullscreenCardId).toBeNull();
    expect(flights.fitAllCardsAnimated).not.toHaveBeenCalled();
  });

  it('Ctrl+C copies notes only with cards selected, nothing being edited and no text selected', () => {
    expect(press({ ...ctrl, key: 'c' }).defaultPrevented).toBe(false);
    useSelectionStore.getState().set(['a1b2c3']);
    expect(press({ ...ctrl, key: 'c' }, 'input').defaultPrevented).toBe(false);
    const text = document.body.appendChild(document.createElement('p'));
    text.textContent = '一段字';
    window.getSelection()!.selectAllChildren(text);
    expect(press({ ...ctrl, key: 'c' }).defaultPrevented).toBe(false);
    window.getSelection()!.removeAllRanges();
    expect(press({ ...ctrl, key: 'c' }).defaultPrevented).toBe(true);
  });
});
