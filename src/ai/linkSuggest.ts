// AI link suggestions for one card: candidates found locally, the AI picks among them, and the
// user's picks are written into the card's notes as reference bullets.
import { create } from 'zustand';
import { firstSourceBlockLine, sourceText, stripSourceSections } from '../card';
import { pushHistory } from '../history';
import { cutUnits } from '../lib';
import { useCardStore, useLinkStore, writeAndSyncWikilinks } from '../store';
import { useEditingStore } from '../session';
import { askAi } from './askAi';
import { retrieveContext, shortId, type Citation } from './rag';

export interface LinkSuggestion {
  cardId: string;
  title: string;
  reason: string;
  strength: '強' | '中';
  checked: boolean;
}

type Status = 'idle' | 'loading' | 'done' | 'error';

interface LinkSuggestState {
  cardId: string | null;
  status: Status;
  items: LinkSuggestion[];
  error: string | null;
  open(cardId: string): void;
  close(): void;
  toggle(cardId: string): void;
}

export const useLinkSuggest = create<LinkSuggestState>()((set) => ({
  cardId: null,
  status: 'idle',
  items: [],
  error: null,
  open: (cardId) => set({ cardId, status: 'loading', items: [], error: null }),
  close: () => set({ cardId: null, status: 'idle', items: [], error: null }),
  toggle: (cardId) =>
    set((s) => ({
      items: s.items.map((item) => (item.cardId === cardId ? { ...item, checked: !item.checked } : item)),
    })),
}));

const QUERY_MAX = 1600;
const NOTE_MAX = 4000;
const EDITOR_CLOSE_WAIT_MS = 120;

export interface RawPick {
  id: string;
  reason: string;
  strength: '強' | '中';
}

/**
 * A reason becomes one bullet line: every run of white space, line breaks included, folds to one
 * blank, and runs of brackets shrink to one so the AI's words cannot add card references.
 */
function bulletSafe(reason: string): string {
  return reason.replace(/\s+/g, ' ').replace(/\[+/g, '[').replace(/\]+/g, ']').trim();
}

/** The picks of an answer: the JSON array between its first "[" and last "]", well-formed elements only. */
export function parseSuggestions(raw: string): RawPick[] {
  const start = raw.indexOf('[');
  const end = raw.lastIndexOf(']');
  if (start < 0 || end <= start) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw.slice(start, end + 1));
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.flatMap((element: unknown) => {
    if (typeof element !== 'object' || element === null) return [];
    const { id, reason, strength } = element as Record<string, unknown>;
    if (typeof id !== 'string' || typeof reason !== 'string') return [];
    return [{ id: id.trim(), reason: bulletSafe(reason), strength: strength === '強' ? '強' : '中' }];
  });
}

/** Picks matched to candidates by short id, in the AI's order, each candidate once. */
export function matchSuggestions(picks: readonly RawPick[], candidates: readonly Citation[]): LinkSuggestion[] {
  const byShort = new Map<string, Citation>();
  // Under a shared short id the candidate ranked lower is found.
  for (const candidate of candidates) byShort.set(shortId(candidate.cardId), candidate);
  const taken = new Set<string>();
  const out: LinkSuggestion[] = [];
  for (const pick of picks) {
    const candidate = byShort.get(pick.id.replace(/[[\]]/g, ''));
    if (!candidate || taken.has(candidate.cardId)) continue;
    taken.add(candidate.cardId);
    out.push({
      cardId: candidate.cardId,
      title: candidate.title,
      reason: pick.reason,
      strength: pick.strength,
      checked: true,
    });
  }
  return out;
}

export function alreadyLinked(cardId: string): Set<string> {
  const { links, linkIdsByNodeId } = useLinkStore.getState();
  const out = new Set<string>();
  for (const linkId of linkIdsByNodeId.get(cardId) ?? []) {
    const link = links.get(linkId);
    if (link) out.add(link.fromId === cardId ? link.toId : link.fromId);
  }
  return out;
}

export function buildPrompt(noteMd: string, candidates: string): string {
  return [
    '你在協助一位卡片盒筆記(Zettelkasten)的使用者找出「這張卡跟哪些卡有關」。',
    '下面是他正在看的卡片,以及系統從卡片盒裡撈出來的候選卡片。請從候選裡挑出真的有關聯的,',
    '最多 6 張,寧缺勿濫;沒有就回空陣列。',
    '',
    '關聯的標準:兩張卡在講同一個概念、互為因果、一張是另一張的例子或反例、或用不同詞講同一件事。',
    '只是同一個領域、只是都提到某個常見詞,不算。',
    '',
    '每張卡給一句理由,用具體的話說「這兩張卡在哪個點上接得起來」。理由要平實,像自己寫給',
    '自己看的筆記,不要「深入」「核心」「關鍵」「本質」這類沒內容的詞,不要「不是 X 而是 Y」的句型。',
    '',
    '只輸出 JSON 陣列,不要任何其他文字、不要 markdown 圍欄。格式:',
    '[{"id":"候選卡的 6 碼代號","reason":"一句理由","strength":"強"}]',
    'strength 只能是「強」或「中」。',
    '',
    '=== 正在看的卡片 ===',
    cutUnits(noteMd, NOTE_MAX),
    '',
    '=== 候選卡片(代號在方括號裡)===',
    candidates,
  ].join('\n');
}

/** Opens the panel on the card and runs one analysis; never fails towards its caller. */
export async function suggestLinks(cardId: string): Promise<void> {
  const store = useLinkSuggest.getState();
  store.open(cardId);
  const stillShown = () => useLinkSuggest.getState().cardId === cardId;
  const card = useCardStore.getState().cards.get(cardId);
  if (!card) {
    useLinkSuggest.setState({ status: 'error', error: '找不到這張卡' });
    return;
  }
  try {
    const query = cutUnits(`${stripSourceSections(card.md).trim()}\n${sourceText(card.md)}`.trim(), QUERY_MAX);
    const context = await retrieveContext(query, {
      topKSemantic: 15,
      topKFulltext: 6,
      minSemanticScore: 0.35,
      perCardChars: 700,
      charBudget: 12_000,
      excludeIds: [cardId, ...alreadyLinked(cardId)],
    });
    if (context.citations.length === 0) {
      if (stillShown()) useLinkSuggest.setState({ status: 'done', items: [] });
      return;
    }
    const answer = await askAi(buildPrompt(card.md, context.contextText));
    const items = matchSuggestions(parseSuggestions(answer), context.citations);
    if (stillShown()) useLinkSuggest.setState({ status: 'done', items });
  } catch (error) {
    if (stillShown()) {
      useLinkSuggest.setState({ status: 'error', error: error instanceof Error ? error.message : String(error) });
    }
  }
}

const EMPTY_BULLET_RE = /^\s*-?\s*$/;

/** The card text with one reference bullet per pick, just before the source block or at the end. */
export function appendLinkBullets(md: string, picked: readonly Pick<LinkSuggestion, 'cardId' | 'reason'>[]): string {
  if (picked.length === 0) return md;
  const lines = md.split('\n');
  const source = firstSourceBlockLine(lines);
  let at = source < 0 ? lines.length : source;
  const end = at;
  while (at > 0 && EMPTY_BULLET_RE.test(lines[at - 1] ?? '')) at--;
  const bullets = picked.map((pick) => `- ⤷ [[${pick.cardId}]]:${pick.reason}`);
  return [...lines.slice(0, at), ...bullets, ...lines.slice(end)].join('\n');
}

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Writes the ticked suggestions into the card shown; returns how many were written. */
export async function applyLinkSuggestions(): Promise<number> {
  const { cardId, items } = useLinkSuggest.getState();
  const picked = items.filter((item) => item.checked);
  if (cardId === null || picked.length === 0) return 0;
  if (useEditingStore.getState().editingCardId === cardId) {
    useEditingStore.getState().setEditing(null);
    await wait(EDITOR_CLOSE_WAIT_MS);
  }
  const card = useCardStore.getState().cards.get(cardId);
  if (!card) return 0;
  const after = appendLinkBullets(card.md, picked);
  pushHistory({ kind: 'setMd', id: cardId, beforeMd: card.md, afterMd: after });
  writeAndSyncWikilinks(cardId, after);
  useLinkSuggest.getState().close();
  return picked.length;
}
