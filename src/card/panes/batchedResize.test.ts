import { expect, it, vi } from 'vitest';

it('reads every resized element before writing any, and forgets a stopped one', async () => {
  let deliver: (entries: { target: Element }[]) => void = () => {};
  const observed = new Set<Element>();
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(callback: typeof deliver) {
        deliver = callback;
      }
      observe(element: Element) {
        observed.add(element);
      }
      unobserve(element: Element) {
        observed.delete(element);
      }
    },
  );
  const { observeResize } = await import('./batchedResize');
  const log: string[] = [];
  const [a, b, c] = [{}, {}, {}] as Element[];
  const watch = (element: Element, name: string, writes: boolean) =>
    observeResize(element, () => {
      log.push(`read ${name}`);
      return writes ? () => log.push(`write ${name}`) : undefined;
    });
  watch(a!, 'a', true);
  watch(b!, 'b', false);
  const stopC = watch(c!, 'c', true);
  deliver([{ target: a! }, { target: b! }, { target: c! }]);
  expect(log).toEqual(['read a', 'read b', 'read c', 'write a', 'write c']);

  stopC();
  log.length = 0;
  deliver([{ target: c! }, { target: a! }]);
  expect(log).toEqual(['read a', 'write a']);
  expect(observed.has(c!)).toBe(false);
  vi.unstubAllGlobals();
});
