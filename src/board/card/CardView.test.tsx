// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cardBgFill, DARK, LIGHT } from '../../card';
import { useCardStore, type Card, type CardMetadata, type Placement } from '../../store';
import {
  useDiskWriteStore,
  useEditingStore,
  useSelectionStore,
  SAVED_MARK_MS,
  useSaveStateStore,
  useThemeStore,
  useUiStore,
} from '../../session';
import { recordingContext } from '../../canvas';
import { LIFTED_SHADOW_TOKEN } from './drawnShadow';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { useVoiceStore } from '../../voice';
import { cardKeyAction, toolbarKeyAction, type CardKeyFacts } from './cardKeys';
import { CardView, cardFillStyle } from './CardView';

function show(card: Card, placement: Placement | null = makePlacement(card.id)) {
  useCardStore.getState().hydrate([card], placement ? [placement] : []);
  const view = render(<CardView cardId={card.id} />);
  return { view, root: () => view.container.querySelector<HTMLElement>('[data-card]') };
}

beforeEach(() => {
  resetStores();
  useUiStore.setState({ fullscreenCardId: null, tagFilter: null });
  useSaveStateStore.getState().reset();
});
afterEach(cleanup);

describe('card view', () => {
  it('renders nothing without its card or its placement', () => {
    expect(show(makeCard('c1', 'text'), null).root()).toBeNull();
  });

  it('marks its root with the card id, its layout facts and its title', () => {
    const { root } = show(makeCard('c1', '# 標題\n\n- [?] 問題一\n- [?] 問題二 [[target]]'));
    const el = root()!;
    expect([el.dataset.card, el.dataset.collapsed, el.dataset.editing, el.dataset.qa]).toEqual([
      'c1',
      'false',
      'false',
      'true',
    ]);
    expect(el.getAttribute('aria-label')).toBe('標題');
    expect(el.tabIndex).toBe(0);
    expect(el.querySelector('[data-card-toolbar]')).not.toBeNull();
    expect(el.querySelectorAll('.vellora-resize-edge')).toHaveLength(8);
    expect(el.querySelector('.vellora-question-badge')?.textContent).toBe('問題集 1/2');
    expect(el.querySelector('.vellora-question-badge')?.getAttribute('title')).toBe('2 個問題,1 個已經有卡片回答');
  });

  it('labels an empty card "空白卡片"', () => {
    expect(show(makeCard('c1', '')).root()!.getAttribute('aria-label')).toBe('空白卡片');
  });

  it('collapses to a 42-px title strip with no body, badges or handles, and a double click expands it', () => {
    const { root } = show(makeCard('c1', '草稿 #draft'), { ...makePlacement('c1'), collapsed: true });
    const el = root()!;
    expect(el.style.height).toBe('42px');
    expect(el.dataset.collapsed).toBe('true');
    expect(el.querySelector('.vellora-card-body')).toBeNull();
    expect(el.querySelector('.vellora-resize-edge')).toBeNull();
    expect(el.querySelector('.vellora-card-badges')).toBeNull();
    expect(el.querySelector('.vellora-card-collapsed-title')?.textContent).toBe('草稿 #draft');
    expect(el.querySelector('[aria-label="開啟為全螢幕"]')).toBeNull();
    fireEvent.doubleClick(el);
    expect(useCardStore.getState().placements.get('c1')!.collapsed).toBeUndefined();
    expect(root()!.style.height).toBe('320px');
  });

  it('shows "(空白卡片)" as the title of a collapsed empty card', () => {
    const { root } = show(makeCard('c1', ''), { ...makePlacement('c1'), collapsed: true });
    expect(root()!.querySelector('.vellora-card-collapsed-title.is-empty')?.textContent).toBe('(空白卡片)');
  });

  it('shows damaged pane heights, colour and collapse flag with defaults and writes nothing back', () => {
    const metadata = { color: 42, sourcePaneH: 'tall', notesPaneH: null } as unknown as CardMetadata;
    const card = makeCard('c1', 'text', { metadata });
    const placement = { ...makePlacement('c1'), collapsed: 'yes' as unknown as boolean };
    const { root } = show(card, placement);
    const el = root()!;
    expect(el.dataset.collapsed).toBe('false');
    expect(el.style.background).toBe('var(--ko-surface)');
    expect(el.style.getPropertyValue('--vl-source-h')).toBe('');
    expect(useCardStore.getState().cards.get('c1')).toBe(card);
    expect(useCardStore.getState().placements.get('c1')).toBe(placement);
  });

  it('shows the static body while the card is open full screen', () => {
    useEditingStore.getState().setEditing('c1');
    useUiStore.setState({ fullscreenCardId: 'c1' });
    const el = show(makeCard('c1', 'text')).root()!;
    expect(el.dataset.editing).toBe('false');
    expect(el.querySelector('.vellora-card-body')?.textContent).toBe('text');
  });

  it('draws a large card body only as far as its box can show', () => {
    const line = '一行很長的文字,重複很多次。'.repeat(4);
    const md = Array.from({ length: 40_000 }, () => line).join('\n');
    const el = show(makeCard('c1', md)).root()!;
    const shown = el.querySelector('.vellora-card-body')!.querySelectorAll('p').length;
    expect(shown).toBeGreaterThan(5);
    expect(shown).toBeLessThan(400);
  });
});

describe('card fills', () => {
  afterEach(() => useThemeStore.setState({ resolved: 'light' }));

  it.each([
    ['no colour', null, false, 'var(--ko-surface)', LIGHT.cardFill],
    ['no colour on a draft', undefined, true, 'var(--ko-draft-paper)', LIGHT.cardFill],
    ['an invalid colour', 'red', false, 'var(--ko-surface)', LIGHT.cardFill],
    ['a number', 42, false, 'var(--ko-surface)', LIGHT.cardFill],
    [
      'a colour with blanks and capitals',
      ' C0665C ',
      true,
      'color-mix(in srgb, rgb(192, 102, 92) 22%, var(--ko-surface))',
      'rgb(241, 221, 219)',
    ],
    [
      'a colour with "#"',
      '#5f84a3',
      false,
      'color-mix(in srgb, rgb(95, 132, 163) 22%, var(--ko-surface))',
      'rgb(220, 228, 235)',
    ],
  ])('%s: live %s, painted as the same mix', (_, colour, draft, live, painted) => {
    expect(cardFillStyle(colour, draft).bg).toBe(live);
    expect(cardBgFill(colour)).toBe(painted);
  });

  it('mixes the painted fill onto the dark surface in the dark theme, and leaves an invalid colour the card fill', () => {
    useThemeStore.setState({ resolved: 'dark' });
    expect(cardBgFill('#5f84a3')).toBe('rgb(48, 56, 66)');
    expect(cardBgFill('#12345')).toBe(DARK.cardFill);
  });
});

describe('lifted shadow', () => {
  afterEach(() => vi.restoreAllMocks());

  it('is the drawn image on a selected or edited card, and the style sheet’s blur on a draft or where none is drawn', () => {
    const { root } = show(makeCard('c1', 'text'), makePlacement('c1', 0, 0, 480, 300));
    const source = () => root()!.style.borderImageSource.includes('data:image/png;base64,AA');
    const classes = () => ['is-lifted', 'has-drawn-shadow'].filter((c) => root()!.classList.contains(c));
    act(() => useSelectionStore.getState().set(['c1']));
    // The test's document has no 2-D canvas: the blur stays.
    expect([classes(), source()]).toEqual([['is-lifted'], false]);

    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(
      () => recordingContext() as unknown as RenderingContext,
    );
    vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue('data:image/png;base64,AA');
    document.documentElement.style.setProperty(LIFTED_SHADOW_TOKEN, '0 16px 40px rgba(0, 0, 0, 0.12)');
    act(() => useThemeStore.setState({ resolved: 'dark' }));
    expect([classes(), source()]).toEqual([['is-lifted', 'has-drawn-shadow'], true]);
    act(() => useSelectionStore.getState().set([]));
    act(() => useEditingStore.getState().setEditing('c1'));
    expect([classes(), source()]).toEqual([['is-lifted', 'has-drawn-shadow'], true]);
    // A draft: its dashed border would give way to a border image.
    const draft = '# T\n- note\n<details open data-tavik="source">\n<summary>原文</summary>\n\n\n\n</details>';
    act(() => useCardStore.getState().updateMd('c1', draft));
    expect([classes(), source()]).toEqual([['is-lifted'], false]);
    act(() => useEditingStore.getState().setEditing(null));
    expect([classes(), source()]).toEqual([[], false]);
    document.documentElement.style.removeProperty(LIFTED_SHADOW_TOKEN);
  });
});

describe('save indicator', () => {
  it('shows the dirty dot while dirty and the check mark for 1,500 ms after a save, only on the edited card', () => {
    vi.useFakeTimers();
    try {
      useEditingStore.getState().setEditing('c1');
      const { root } = show(makeCard('c1', 'text'));
      const mark = () => root()!.querySelector('.vellora-save-indicator');
      expect(mark()).toBeNull();
      act(() => useSaveStateStore.getState().setDirty());
      expect([!!mark()?.querySelector('svg'), mark()?.className, mark()?.getAttribute('title')]).toEqual([
        false,
        'vellora-save-indicator is-dirty',
        '未存(Ctrl+S 立即存)',
      ]);
      act(() => useSaveStateStore.getState().setSaved());
      expect([!!mark()?.querySelector('svg'), mark()?.className, mark()?.getAttribute('title')]).toEqual([
        true,
        'vellora-save-indicator is-saved',
        '已存',
      ]);
      act(() => vi.advanceTimersByTime(SAVED_MARK_MS));
      expect(mark()).toBeNull();
      act(() => {
        useSaveStateStore.getState().setDirty();
        useEditingStore.getState().setEditing('other');
      });
      expect(mark()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('shows unsaved, never "已存", on a card whose text has not reached the disk while writes fail', () => {
    useEditingStore.getState().setEditing('c1');
    const { root } = show(makeCard('c1', 'text'));
    const mark = () => root()!.querySelector('.vellora-save-indicator');
    try {
      act(() => {
        useSaveStateStore.getState().setSaved();
        useDiskWriteStore.getState().setFailure({ reason: 'No space left on device', unsavedCardIds: new Set(['c1']) });
      });
      expect([mark()?.className, mark()?.getAttribute('aria-label')]).toEqual([
        'vellora-save-indicator is-dirty',
        '未存:寫入磁碟失敗(No space left on device)',
      ]);
      act(() => useEditingStore.getState().setEditing(null));
      expect(mark()?.className).toBe('vellora-save-indicator is-dirty');
      act(() => useDiskWriteStore.getState().setFailure(null));
      expect(mark()).toBeNull();
    } finally {
      useDiskWriteStore.getState().setFailure(null);
    }
  });
});

describe('card keys', () => {
  const facts = (over: Partial<CardKeyFacts>): CardKeyFacts => ({
    key: 'Enter',
    ctrl: false,
    meta: false,
    alt: false,
    shift: false,
    onCard: true,
    collapsed: false,
    editing: false,
    ...over,
  });

  it.each([
    [{}, 'edit'],
    [{ shift: true }, 'edit'],
    [{ collapsed: true }, 'expand'],
    [{ key: ' ' }, 'toggleSelect'],
    [{ key: ' ', shift: true }, null],
    [{ key: 'ArrowRight' }, 'toolbarFirst'],
    [{ key: 'ArrowLeft' }, 'toolbarLast'],
    [{ ctrl: true }, null],
    [{ alt: true }, null],
    [{ editing: true }, null],
    [{ onCard: false }, null],
  ])('%o gives %s', (over, expected) => {
    expect(cardKeyAction(facts(over))).toBe(expected);
  });

  it('moves among the toolbar tools, wrapping, skipping disabled ones, and Escape returns to the card', () => {
    expect(['ArrowRight', 'ArrowLeft', 'Home', 'End', 'Escape', 'Tab'].map(toolbarKeyAction)).toEqual([
      'next',
      'prev',
      'first',
      'last',
      'exit',
      null,
    ]);
    const el = show(makeCard('c1', 'text')).root()!;
    const tools = [...el.querySelectorAll<HTMLElement>('.vellora-card-toolbar-btn:not([disabled])')];
    tools[tools.length - 1]!.focus();
    fireEvent.keyDown(tools[tools.length - 1]!, { key: 'ArrowRight' });
    expect(document.activeElement).toBe(tools[0]);
    fireEvent.keyDown(tools[0]!, { key: 'ArrowLeft' });
    expect(document.activeElement).toBe(tools[tools.length - 1]);
    expect(el.querySelector('[aria-label="問 AI"]')).toHaveProperty('disabled', true);
    fireEvent.keyDown(tools[0]!, { key: 'Escape' });
    expect(document.activeElement).toBe(el);
  });

  it('shows the microphone as recording only on the card being dictated to, and stops from there', () => {
    const stop = vi.fn(async () => {});
    act(() => useVoiceStore.setState({ phase: 'recording', cardId: 'c1', stopAndTranscribe: stop }));
    const el = show(makeCard('c1', 'text')).root()!;
    const mic = el.querySelector<HTMLElement>('[aria-label="停止錄音並轉成文字"]')!;
    expect([mic.title, mic.className.includes('is-recording'), mic.getAttribute('aria-pressed')]).toEqual([
      '停止並轉文字',
      true,
      'true',
    ]);
    fireEvent.click(mic);
    expect(stop).toHaveBeenCalledTimes(1);
    act(() => useVoiceStore.setState({ cardId: 'other' }));
    expect(el.querySelector('[aria-label="語音輸入"]')?.getAttribute('title')).toBe(
      '語音輸入:講完自動轉成文字放進這張卡',
    );
    act(() => useVoiceStore.setState({ phase: 'idle', cardId: null }));
  });
});
