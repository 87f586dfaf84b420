// Related cards for a question: semantic and full-text hits merged into one ranking, written into
// one block of text within a character budget, with the list of cards used.
import { cutUnits } from '../lib';
import { useCardStore } from '../store';
import { searchSources, type SearchHit, type SearchSources } from './searchSources';

export interface RetrieveOptions {
  topKSemantic: number;
  topKFulltext: number;
  minSemanticScore: number;
  charBudget: number;
  perCardChars: number;
  excludeIds: readonly string[];
}

export interface Citation {
  cardId: string;
  score: number;
  title: string;
}

export interface RetrievedContext {
  contextText: string;
  citations: Citation[];
}

const DEFAULTS: RetrieveOptions = {
  topKSemantic: 10,
  topKFulltext: 5,
  minSemanticScore: 0.5,
  charBudget: 6000,
  perCardChars: 600,
  excludeIds: [],
};

/** Every full-text hit counts the same: the index's own score is not comparable to a similarity. */
const FULLTEXT_SCORE = 0.4;
const TITLE_MAX = 80;

/** The first six characters of a card id once its dashes are removed. */
export function shortId(cardId: string): string {
  return cardId.replaceAll('-', '').slice(0, 6);
}

/** A card's title for its block: the first non-blank line without its heading marks, or "(空白卡)". */
export function blockTitle(md: string): string {
  const line = md.split('\n').find((candidate) => candidate.trim() !== '') ?? '';
  const title = cutUnits(line.trim().replace(/^#+\s*/, ''), TITLE_MAX);
  return title === '' ? '(空白卡)' : title;
}

async function semanticHits(sources: SearchSources, query: string, limit: number): Promise<readonly SearchHit[]> {
  if (!sources.modelReady()) return [];
  try {
    return await sources.searchSemantic(query, limit);
  } catch {
    return [];
  }
}

async function fulltextHits(sources: SearchSources, query: string, limit: number): Promise<readonly SearchHit[]> {
  try {
    return sources.searchFulltext(query, limit);
  } catch {
    return [];
  }
}

export async function retrieveContext(
  query: string,
  options: Partial<RetrieveOptions> = {},
  sources: SearchSources = searchSources,
): Promise<RetrievedContext> {
  const opts = { ...DEFAULTS, ...options };
  const excluded = new Set(opts.excludeIds);
  const [semantic, fulltext] = await Promise.all([
    semanticHits(sources, query, opts.topKSemantic),
    fulltextHits(sources, query, opts.topKFulltext),
  ]);

  // A Map keeps first-entry order, which breaks ties in the stable sort below.
  const scores = new Map<string, number>();
  for (const hit of semantic) {
    if (excluded.has(hit.id) || hit.score < opts.minSemanticScore) continue;
    scores.set(hit.id, Math.max(scores.get(hit.id) ?? -Infinity, hit.score));
  }
  for (const hit of fulltext) {
    if (excluded.has(hit.id)) continue;
    scores.set(hit.id, Math.max(scores.get(hit.id) ?? 0, FULLTEXT_SCORE));
  }
  const ranking = [...scores].sort((a, b) => b[1] - a[1]);

  const cards = useCardStore.getState().cards;
  const blocks: string[] = [];
  const citations: Citation[] = [];
  let total = 0;
  for (const [cardId, score] of ranking) {
    const card = cards.get(cardId);
    if (!card) continue;
    const title = blockTitle(card.md);
    const block = `### 卡片 [${shortId(cardId)}] ${title}\n${cutUnits(card.md, opts.perCardChars)}\n`;
    if (total + block.length > opts.charBudget) break;
    blocks.push(block);
    total += block.length;
    citations.push({ cardId, score, title });
  }
  return { contextText: blocks.join('\n'), citations };
}
