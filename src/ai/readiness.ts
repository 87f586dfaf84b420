// Whether AI can be used right now, and the sentence to show where it cannot. Asked at the moment
// of use (a render, a menu, a submit), not subscribed.
import { getAiSettings } from './aiSettings';
import { AI_UNAVAILABLE_HINT, isAiAvailable } from './cliBridge';

export const OPENAI_NOT_READY_HINT = 'AI 尚未設定完成:到「設定 → AI 供應商」填 API Key 與模型名稱';

export function isAiReady(): boolean {
  const settings = getAiSettings();
  if (settings.provider === 'openai') {
    return settings.openaiApiKey.trim() !== '' && settings.openaiModel.trim() !== '';
  }
  return isAiAvailable();
}

export function aiUnavailableHint(): string {
  if (getAiSettings().provider === 'openai') return OPENAI_NOT_READY_HINT;
  return `${AI_UNAVAILABLE_HINT};或到「設定 → AI 供應商」改用自訂 API`;
}
