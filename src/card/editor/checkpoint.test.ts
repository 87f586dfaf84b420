// @vitest-environment happy-dom
import { renderHook } from '@testing-library/react';
import { createEditor, type Descendant } from 'slate';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore } from '../../store';
import { flushActiveEditor, useSaveStateStore } from '../../session';
import { CHECKPOINT_INTERVAL_MS, useEditorCheckpoint, useImeGuard } from './checkpoint';

const ID = 'card-1';
const value = (text: string): Descendant[] => [{ type: 'paragraph', children: [{ text }] }];

function mount() {
  const editor = createEditor();
  const valueRef = { current: value('typed') };
  const hook = renderHook(() => {
    const ime = useImeGuard(editor);
    return { ime, ...useEditorCheckpoint(ID, valueRef, ime) };
  });
  return { ...hook, valueRef };
}

const stored = () => useCardStore.getState().cards.get(ID)?.md;

beforeEach(() => {
  vi.useFakeTimers();
  useCardStore.getState().hydrate([{ id: ID, md: 'old', metadata: {}, createdAt: 1, updatedAt: 1 }], []);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('checkpoints', () => {
  it.each([
    ['the five-second timer', () => vi.advanceTimersByTime(CHECKPOINT_INTERVAL_MS)],
    ['the page-wide flush', () => flushActiveEditor()],
  ])('%s writes a dirty editor and shows the saved mark', (_name, checkpoint) => {
    const { result } = mount();
    checkpoint();
    expect(stored()).toBe('old');
    result.current.markDirty();
    expect(useSaveStateStore.getState().state).toBe('dirty');
    checkpoint();
    expect(stored()).toBe('typed');
    expect(useSaveStateStore.getState().state).toBe('saved');
  });

  it('skips a checkpoint during a composition and writes at the next one', async () => {
    const { result } = mount();
    result.current.markDirty();
    result.current.ime.handlers.onCompositionStart();
    result.current.flushIfDirty();
    expect(stored()).toBe('old');
    result.current.ime.handlers.onCompositionEnd();
    await Promise.resolve();
    result.current.flushIfDirty();
    expect(stored()).toBe('typed');
  });

  it('writes at unmount even during a composition, and resets the save state', () => {
    const { result, unmount } = mount();
    result.current.markDirty();
    result.current.ime.handlers.onCompositionStart();
    unmount();
    expect(stored()).toBe('typed');
    expect(useSaveStateStore.getState().state).toBe(null);
    flushActiveEditor();
  });

  it('moves inline tags of the written text into the card tags', () => {
    const { result, valueRef } = mount();
    valueRef.current = value('note #idea');
    result.current.markDirty();
    result.current.flushIfDirty();
    expect(useCardStore.getState().cards.get(ID)?.metadata.tags).toContain('idea');
  });
});
