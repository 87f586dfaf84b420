import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installCloseGuard, type CloseGuardDeps, type CloseRequest } from './closeGuard';

function setup(overrides: Partial<CloseGuardDeps> = {}) {
  const order: string[] = [];
  let handler!: (request: CloseRequest) => void;
  const unlisten = vi.fn();
  const deps: CloseGuardDeps = {
    isDesktop: () => true,
    onCloseRequested: async (h) => {
      handler = h;
      return unlisten;
    },
    destroyWindow: vi.fn(async () => void order.push('destroy')),
    flushActiveEditor: () => void order.push('editor'),
    flushNow: async () => (order.push('autosave'), true),
    flushIndexNow: async () => void order.push('index'),
    flushEmbeddingsNow: async () => void order.push('embeddings'),
    toast: vi.fn(),
    ...overrides,
  };
  const uninstall = installCloseGuard(deps);
  const request = () => {
    const cancel = vi.fn();
    handler({ preventDefault: cancel });
    return cancel;
  };
  return { deps, order, request, uninstall, unlisten };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('close guard', () => {
  it('keeps the window while it flushes in order, then destroys it once for two quick requests', async () => {
    const { order, request } = setup();
    await settle();
    const first = request();
    const second = request();
    await settle();
    expect(first).toHaveBeenCalled();
    expect(second).toHaveBeenCalled();
    expect(order).toEqual(['editor', 'autosave', 'index', 'embeddings', 'destroy']);
  });

  it('stays open once when a flush fails, says so, and closes at the next request', async () => {
    const flushIndexNow = vi.fn().mockRejectedValue(new Error('rename failed'));
    const { deps, order, request } = setup({ flushIndexNow });
    await settle();
    request();
    await settle();
    expect(deps.destroyWindow).not.toHaveBeenCalled();
    expect(deps.toast).toHaveBeenCalledWith(expect.stringContaining('再按一次關閉就會直接關掉'), 'error');
    expect(console.error).toHaveBeenCalledWith('[closeGuard] 關窗 flush 失敗', expect.any(Error));
    request();
    await settle();
    expect(deps.destroyWindow).toHaveBeenCalledOnce();
    expect(order.filter((step) => step === 'embeddings')).toHaveLength(2);
  });

  it('treats an autosave that could not write as a failed flush', async () => {
    const { deps, request } = setup({ flushNow: async () => false });
    await settle();
    request();
    await settle();
    expect(deps.destroyWindow).not.toHaveBeenCalled();
  });

  it('lets the close be tried again when destroying the window fails', async () => {
    const destroyWindow = vi.fn().mockRejectedValueOnce(new Error('gone')).mockResolvedValue(undefined);
    const { request } = setup({ destroyWindow });
    await settle();
    request();
    await settle();
    request();
    await settle();
    expect(destroyWindow).toHaveBeenCalledTimes(2);
  });

  it('removes a listener that arrives after it was uninstalled', async () => {
    const { uninstall, unlisten } = setup();
    uninstall();
    await settle();
    expect(unlisten).toHaveBeenCalledOnce();
  });
});
