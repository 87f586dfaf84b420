// The AI panel and its requests are not built yet: each entry says so instead of seeming to work.

import { aiUnavailableHint, isAiReady } from '../ai/readiness';
import { appToast, failMessage } from '../lib/notify';

const PANEL_MISSING = 'AI 面板還沒有完成';

function notReady(action: string): void {
  appToast(failMessage(action, isAiReady() ? PANEL_MISSING : aiUnavailableHint()), 'error');
}

export const askAiAboutCard = (_cardId: string): void => notReady('問 AI');
export const askAiAboutCards = (_ids: readonly string[]): void => notReady('問 AI');
export const suggestLinks = (_cardId: string): void => notReady('分析連結');
export const summarizeSelection = (_ids: readonly string[]): void => notReady('摘要');
export const openAiPanel = (): void => notReady('開啟 AI 助理');
