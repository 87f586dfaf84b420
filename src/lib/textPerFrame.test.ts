import { afterEach, describe, expect, it, vi } from 'vitest';
import { textPerFrame } from './textPerFrame';

describe('textPerFrame', () => {
  const frames: FrameRequestCallback[] = [];
  const cancelled: number[] = [];
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => cancelled.push(id));
  const runFrame = () => frames.splice(0).forEach((callback) => callback(0));

  afterEach(() => {
    frames.length = 0;
    cancelled.length = 0;
  });

  it('hands on the pieces of one frame once, joined in order, and asks for one frame per batch', () => {
    const delivered: string[] = [];
    const batch = textPerFrame((text) => delivered.push(text));
    for (const piece of ['甲', '乙', '丙']) batch.add(piece);
    expect(frames).toHaveLength(1);
    runFrame();
    batch.add('丁');
    runFrame();
    runFrame();
    expect(delivered).toEqual(['甲乙丙', '丁']);
  });

  it('flushes what waits at once, cancels its frame and hands on nothing when nothing waits', () => {
    const delivered: string[] = [];
    const batch = textPerFrame((text) => delivered.push(text));
    batch.flush();
    batch.add('尾');
    batch.flush();
    expect(delivered).toEqual(['尾']);
    expect(cancelled).toEqual([1]);
    batch.add('再');
    expect(frames).toHaveLength(2);
  });
});
