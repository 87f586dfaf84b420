// A selection summarised into one AI card placed above it, linked from every source.
import { visibleCenterWorld } from '../canvas';
import { appToast, failMessage, cutUnits } from '../lib';
import { useCardStore, type Card, type Placement } from '../store';
import { askAi } from './askAi';
import { spawnAiCard } from './spawnAiCard';

export const SUMMARY_CHAR_BUDGET = 12_000;
const PER_CARD_FLOOR = 400;
export const SUMMARY_WIDTH = 320;
export const SUMMARY_HEIGHT = 220;
const GAP_ABOVE = 80;
const CUT_MARK = '(內容過長,以下省略)';
const EMPTY_ANSWER = 'AI 沒有回覆任何內容';

export function buildSummaryPrompt(cards: readonly Pick<Card, 'md'>[]): { prompt: string; truncated: number } {
  const n = cards.length;
  const limit = Math.max(PER_CARD_FLOOR, Math.floor(SUMMARY_CHAR_BUDGET / Math.max(1, n)));
  let truncated = 0;
  const pieces = cards.map((card, index) => {
    let text = card.md;
    if (text.length > limit) {
      text = `${cutUnits(text, limit)}\n${CUT_MARK}`;
      truncated++;
    }
    return `--- 卡片 ${index + 1} ---\n${text}`;
  });
  return { prompt: [`請用繁體中文摘要以下 ${n} 張卡片的共同主題與重點(條列):\n`, ...pieces].join('\n\n'), truncated };
}

/**
 * Top-left corner of the summary: centred over the placed sources, its bottom 80 above the highest.
 * With no placed source it is centred on the middle of the visible board.
 */
export function summaryPlacement(placements: readonly Pick<Placement, 'x' | 'y' | 'width'>[]): {
  x: number;
  y: number;
} {
  if (placements.length === 0) {
    const centre = visibleCenterWorld();
    return { x: centre.x - SUMMARY_WIDTH / 2, y: centre.y - SUMMARY_HEIGHT / 2 };
  }
  const minX = Math.min(...placements.map((p) => p.x));
  const minY = Math.min(...placements.map((p) => p.y));
  const maxX = Math.max(...placements.map((p) => p.x + p.width));
  return { x: (minX + maxX) / 2 - SUMMARY_WIDTH / 2, y: minY - GAP_ABOVE - SUMMARY_HEIGHT };
}

let inFlight = false;

/** Never fails towards its caller: every outcome is a toast. */
export async function summarizeSelection(ids: readonly string[]): Promise<void> {
  if (inFlight) {
    appToast('已有一個 AI 摘要正在進行中');
    return;
  }
  inFlight = true;
  try {
    const { cards, placements } = useCardStore.getState();
    const sources = ids.map((id) => cards.get(id)).filter((card): card is Card => card !== undefined);
    if (sources.length < 2) return;
    const placed = ids.map((id) => placements.get(id)).filter((p): p is Placement => p !== undefined);
    const where = summaryPlacement(placed);
    const { prompt, truncated } = buildSummaryPrompt(sources);
    const n = sources.length;
    appToast(truncated > 0 ? `AI 摘要 ${n} 張卡中…(${truncated} 張內容過長已截斷)` : `AI 摘要 ${n} 張卡中…`);
    const answer = await askAi(prompt);
    // An empty card reported as a summary would be a failure told as success.
    if (answer.trim() === '') throw new Error(EMPTY_ANSWER);
    spawnAiCard({
      md: answer,
      metadata: { aiSummaryOf: [...ids] },
      sourceCardIds: ids,
      placement: { ...where, width: SUMMARY_WIDTH, height: SUMMARY_HEIGHT },
    });
    appToast('已生成摘要卡', 'success');
  } catch (error) {
    console.error('[ai summary]', error);
    const message = error instanceof Error ? error.message : String(error);
    appToast(failMessage('AI 摘要', message, '確認設定 → AI 供應商連得上,再試一次。'), 'error');
  } finally {
    inFlight = false;
  }
}
