// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerActiveEditorFlush, unregisterActiveEditorFlush } from './editingStore';
import { useUiStore } from './uiStore';

const initial = useUiStore.getState();
beforeEach(() => useUiStore.setState(initial, true));

describe('useUiStore actions', () => {
  it('opens the right sidebar on the tags tab when a tag is selected', () => {
    useUiStore.getState().setSelectedTag('讀書');
    expect(useUiStore.getState()).toMatchObject({ selectedTag: '讀書', sidebarTab: 'tags', sidebarOpen: true });
    useUiStore.getState().setSidebarTab('outgoing');
    useUiStore.getState().setSelectedTag(null);
    expect(useUiStore.getState()).toMatchObject({ selectedTag: null, sidebarTab: 'outgoing', sidebarOpen: true });
  });

  it('keeps one AI scope: setting one clears the other, clearing one leaves the other', () => {
    const ui = () => useUiStore.getState();
    ui().setAskAiMultiIds(['a', 'b']);
    ui().setAskAiCardId(null);
    expect([ui().askAiCardId, ui().askAiMultiIds]).toEqual([null, ['a', 'b']]);
    ui().setAskAiCardId('c');
    expect([ui().askAiCardId, ui().askAiMultiIds]).toEqual(['c', null]);
    ui().setAskAiMultiIds(null);
    expect([ui().askAiCardId, ui().askAiMultiIds]).toEqual(['c', null]);
    ui().setAskAiMultiIds(['d']);
    expect([ui().askAiCardId, ui().askAiMultiIds]).toEqual([null, ['d']]);
  });

  it('writes the open editor back before the full-screen card changes', () => {
    const seen: (string | null)[] = [];
    const flush = () => seen.push(useUiStore.getState().fullscreenCardId);
    registerActiveEditorFlush(flush);
    useUiStore.getState().setFullscreenCardId('a');
    useUiStore.getState().setFullscreenCardId(null);
    unregisterActiveEditorFlush(flush);
    expect(seen).toEqual([null, 'a']);
    expect(useUiStore.getState().fullscreenCardId).toBeNull();
  });
});

describe('kept view preferences', () => {
  afterEach(() => {
    vi.useRealTimers();
    localStorage.clear();
  });

  it('updates the store at once and local storage 200 ms after the last change', () => {
    vi.useFakeTimers();
    const ui = useUiStore.getState();
    ui.setAiPanelWidth(400);
    ui.setAiPanelWidth(420);
    ui.setFullCardZoom(0.75);
    expect(useUiStore.getState()).toMatchObject({ aiPanelWidth: 420, fullCardZoom: 0.75 });
    expect(localStorage.getItem('vellora.aiPanel.width')).toBeNull();
    vi.advanceTimersByTime(200);
    expect([localStorage.getItem('vellora.aiPanel.width'), localStorage.getItem('vellora.fullCardZoom')]).toEqual([
      '420',
      '0.75',
    ]);
  });

  it('reads the kept values once when the page loads and publishes the source pane height', async () => {
    localStorage.setItem('vellora.sourcePane.h', '420');
    localStorage.setItem('vellora.wheel.mode', 'pan');
    localStorage.setItem('vellora.fullCardZoom', '3');
    vi.resetModules();
    const { useUiStore: fresh, installSourcePaneHeight } = await import('./uiStore');
    installSourcePaneHeight();
    expect(fresh.getState()).toMatchObject({ sourcePaneH: 420, wheelMode: 'pan', fullCardZoom: 1, aiPanelWidth: 360 });
    expect(document.documentElement.style.getPropertyValue('--vl-source-h')).toBe('420px');
  });
});
