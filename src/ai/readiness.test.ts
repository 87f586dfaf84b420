import { afterEach, describe, expect, it, vi } from 'vitest';
import { useAiSettings, type AiSettings } from './aiSettings';
import { aiUnavailableHint, isAiReady } from './readiness';

const CLI_HINT =
  'AI 功能只在桌面版提供,而且這台電腦要裝好 claude 或 codex 命令列工具;或到「設定 → AI 供應商」改用自訂 API';
const OPENAI_HINT = 'AI 尚未設定完成:到「設定 → AI 供應商」填 API Key 與模型名稱';

describe('AI readiness', () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, Partial<AiSettings>, boolean, boolean, string]>([
    [
      'openai with key and model',
      { provider: 'openai', openaiApiKey: 'k', openaiModel: 'm' },
      false,
      true,
      OPENAI_HINT,
    ],
    ['openai with a blank key', { provider: 'openai', openaiApiKey: '  ', openaiModel: 'm' }, true, false, OPENAI_HINT],
    ['openai without a model', { provider: 'openai', openaiApiKey: 'k', openaiModel: '' }, true, false, OPENAI_HINT],
    ['claude in a plain browser', { provider: 'claude-cli' }, false, false, CLI_HINT],
    ['claude in the desktop host', { provider: 'claude-cli' }, true, true, CLI_HINT],
    ['codex in the desktop host', { provider: 'codex-cli' }, true, true, CLI_HINT],
  ])('%s', (_name, settings, inHost, ready, hint) => {
    if (inHost) {
      vi.stubGlobal('window', globalThis);
      vi.stubGlobal('__TAVIK__', { invoke: () => Promise.resolve(null), channel: () => 1 });
    }
    useAiSettings.getState().update({ openaiApiKey: '', openaiModel: '', ...settings });
    expect(isAiReady()).toBe(ready);
    expect(aiUnavailableHint()).toBe(hint);
  });
});
