import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SAVED_MARK_MS, useSaveStateStore } from './saveStateStore';

const state = () => useSaveStateStore.getState().state;

beforeEach(() => {
  vi.useFakeTimers();
  useSaveStateStore.getState().reset();
});
afterEach(() => vi.useRealTimers());

describe('save state', () => {
  it('shows saved for 1,500 ms after a checkpoint, then nothing', () => {
    useSaveStateStore.getState().setDirty();
    useSaveStateStore.getState().setSaved();
    vi.advanceTimersByTime(SAVED_MARK_MS - 1);
    expect(state()).toBe('saved');
    vi.advanceTimersByTime(1);
    expect(state()).toBeNull();
  });

  it('turns dirty at once on a change while saved, and the old fade does not clear it', () => {
    useSaveStateStore.getState().setSaved();
    vi.advanceTimersByTime(1_000);
    useSaveStateStore.getState().setDirty();
    vi.advanceTimersByTime(SAVED_MARK_MS);
    expect(state()).toBe('dirty');
  });

  it('publishes nothing for a second dirty, and reset clears at once', () => {
    useSaveStateStore.getState().setDirty();
    const listener = vi.fn();
    const stop = useSaveStateStore.subscribe(listener);
    useSaveStateStore.getState().setDirty();
    expect(listener).not.toHaveBeenCalled();
    useSaveStateStore.getState().reset();
    expect(state()).toBeNull();
    stop();
  });
});
