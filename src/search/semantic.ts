// Semantic search: the cache of embedding rows, the background queue that keeps it current once the
// user has picked semantic search, and the searches over it.
import { BestOf, subscribeOnce, cutUnits } from '../lib';
import { getStorageAdapter, type EmbeddingRow } from '../persistence';
import { useCardStore, type Card } from '../store';
import { CardMapFollower } from './cardMapDiff';
import { EMBEDDING_DIMS, isUsableVector } from './messages';
import { useSemanticStatus } from './semanticStatus';
import { cardMdHash } from './textHash';
import { VectorTable } from './vectorTable';
import { embedText, ensureModelReady, workerGeneration } from './workerClient';

export { useSemanticStatus } from './semanticStatus';

export interface SemanticHit {
  readonly id: string;
  readonly score: number;
}

export const PERSIST_BATCH = 20;
export const PERSIST_INTERVAL_MS = 5_000;
const PASSAGE_UNITS = 2_000;

/** In load order, then cards embedded for the first time; a card embedded again keeps its place. */
const vectors = new VectorTable(EMBEDDING_DIMS);
/** The hash of the text each card's vector was made from. */
const rowHashes = new Map<string, string>();
/** Cards whose embedding failed while the model worked, with the card object and worker it failed on. */
const setAside = new Map<string, { card: Card; generation: number }>();

let runToken: object | null = null;
let wake: (() => void) | null = null;
/** Rows made but not handed over; a card embedded twice meanwhile is handed over once. */
let pendingRows = new Map<string, EmbeddingRow>();
let lastPersistAt = 0;
/** Set by a cache load: the next change of the card map, start-up's fill, checks every row. */
let checkAllRows = false;
/** Stored rows that could not be used; the adapter keeps them until their card is gone. */
let unusableIds: string[] = [];
const follower = new CardMapFollower();

const status = () => useSemanticStatus.getState();

function isSetAside(card: Card): boolean {
  const entry = setAside.get(card.id);
  return entry !== undefined && entry.card === card && entry.generation === workerGeneration();
}

function isStale(card: Card): boolean {
  return rowHashes.get(card.id) !== cardMdHash(card) && !isSetAside(card);
}

function pickNext(): Card | undefined {
  for (const card of useCardStore.getState().cards.values()) if (isStale(card)) return card;
  return undefined;
}

function refreshQueueCount(): void {
  let stale = 0;
  for (const card of useCardStore.getState().cards.values()) if (isStale(card)) stale++;
  status().setQueueRemaining(stale);
}

function keepRow(row: EmbeddingRow): void {
  vectors.set(row.cardId, row.vec);
  rowHashes.set(row.cardId, row.mdHash);
}

function isStorable(row: EmbeddingRow): boolean {
  return row.vec.length === EMBEDDING_DIMS && isUsableVector(row.vec);
}

/** Start-up's first step: the stored rows, a later row for a card replacing an earlier one. */
export async function loadEmbeddingCache(): Promise<void> {
  followCardsForEmbeddings();
  const loaded = await (await getStorageAdapter()).loadEmbeddings();
  vectors.clear();
  rowHashes.clear();
  unusableIds = [];
  for (const row of loaded) {
    if (isStorable(row)) {
      keepRow(row);
    } else {
      unusableIds.push(row.cardId);
      console.warn('[semantic] 略過無法使用的 embedding row', row.cardId);
    }
  }
  checkAllRows = true;
  status().setEmbeddedCount(vectors.size);
}

async function persistPendingRows(): Promise<void> {
  if (pendingRows.size === 0) return;
  const cards = useCardStore.getState().cards;
  const kept = [...pendingRows.values()].filter((row) => cards.has(row.cardId));
  pendingRows = new Map();
  lastPersistAt = Date.now();
  if (kept.length > 0) await (await getStorageAdapter()).saveEmbeddings(kept, []);
}

async function embedAndStore(card: Card, token: object): Promise<void> {
  const mdHash = cardMdHash(card);
  const generation = workerGeneration();
  let vec: Float32Array;
  try {
    vec = await embedText(`passage: ${cutUnits(card.md, PASSAGE_UNITS)}`);
    if (vec.length !== EMBEDDING_DIMS) throw new Error(`向量有 ${vec.length} 維,不是 ${EMBEDDING_DIMS} 維`);
  } catch (error) {
    // Picked first on every turn, such a card would hold the queue up for good.
    if (status().modelError === null) setAside.set(card.id, { card, generation });
    throw error;
  }
  if (!useCardStore.getState().cards.has(card.id)) return;
  const row: EmbeddingRow = { cardId: card.id, vec, mdHash, generatedAt: Date.now() };
  keepRow(row);
  if (runToken !== token) return;
  pendingRows.set(card.id, row);
  if (pendingRows.size >= PERSIST_BATCH || Date.now() - lastPersistAt >= PERSIST_INTERVAL_MS) {
    await persistPendingRows();
  }
}

const yieldToInterface = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function runQueue(token: object): Promise<void> {
  try {
    await ensureModelReady();
  } catch {
    if (runToken === token) runToken = null;
    return;
  }
  lastPersistAt = Date.now();
  while (runToken === token) {
    const seen = useCardStore.getState().cards;
    const card = pickNext();
    if (!card) {
      try {
        await persistPendingRows();
      } catch (error) {
        console.warn('[semantic] 存 embedding 失敗', error);
      }
      if (runToken !== token) break;
      status().setQueueRemaining(0);
      if (useCardStore.getState().cards === seen) await new Promise<void>((resolve) => (wake = resolve));
      continue;
    }
    try {
      await embedAndStore(card, token);
    } catch (error) {
      console.warn('[semantic] embed 失敗', card.id, error);
      if (status().modelError !== null) {
        if (runToken === token) runToken = null;
        break;
      }
    }
    status().setEmbeddedCount(vectors.size);
    if (runToken === token) refreshQueueCount();
    await yieldToInterface();
  }
}

/** Starts the queue unless it runs; the search bar's switch to semantic mode is the only caller. */
export function startBackgroundEmbedding(): void {
  if (runToken) return;
  followCardsForEmbeddings();
  const token = {};
  runToken = token;
  void runQueue(token);
}

/** Stops the queue; rows not yet handed over are dropped, and nothing more is saved. */
export function stopBackgroundEmbedding(): void {
  runToken = null;
  pendingRows = new Map();
  wakeQueue();
}

function wakeQueue(): void {
  const resume = wake;
  wake = null;
  resume?.();
}

function dropRows(gone: readonly string[]): void {
  if (gone.length === 0) return;
  vectors.delete(gone);
  for (const id of gone) rowHashes.delete(id);
  status().setEmbeddedCount(vectors.size);
  void getStorageAdapter()
    .then((adapter) => adapter.saveEmbeddings([], gone))
    .catch((error: unknown) => console.warn('[semantic] 刪除 embedding 失敗', error));
}

function followCards(cards: ReadonlyMap<string, Card>): void {
  const change = follower.follow(cards);
  if (!change) return;
  // A start that failed before filling the store prunes nothing; its fill checks every loaded row.
  if (checkAllRows) dropRows([...new Set([...vectors.keys(), ...unusableIds])].filter((id) => !cards.has(id)));
  else dropRows(change.removed.map((card) => card.id).filter((id) => vectors.has(id)));
  checkAllRows = false;
  unusableIds = [];
  wakeQueue();
}

/**
 * Prunes the rows of deleted cards and wakes the queue on every change of the card store from now on; answers
 * the stop. The page starts it before the cache is loaded; a load or a queue started before that starts it itself.
 */
export const followCardsForEmbeddings = subscribeOnce(() => {
  follower.follow(useCardStore.getState().cards);
  return useCardStore.subscribe(({ cards }) => followCards(cards));
});

function rank(query: Float32Array, limit: number, skipId?: string): SemanticHit[] {
  const cards = useCardStore.getState().cards;
  if (limit <= 0) return [];
  const best = new BestOf<SemanticHit>(limit);
  const scores = vectors.scores(query);
  for (let slot = 0; slot < scores.length; slot++) {
    const score = scores[slot]!;
    if (!best.admits(score)) continue;
    const id = vectors.idAt(slot);
    if (id !== skipId && cards.has(id)) best.offer(score, { id, score });
  }
  return best.items();
}

/** Cards nearest in meaning to the query, best first; fails with the worker's failure text. */
export async function searchSemantic(query: string, limit = 10): Promise<SemanticHit[]> {
  const trimmed = query.trim();
  if (!trimmed || vectors.size === 0) return [];
  const vec = await embedText(`query: ${trimmed}`);
  if (!isUsableVector(vec)) return [];
  return rank(vec, limit);
}

/** The cards whose stored vectors lie nearest this card's; none when it has no row. */
export function semanticNeighbors(cardId: string, limit = 5): SemanticHit[] {
  const vec = vectors.get(cardId);
  return vec ? rank(vec, limit, cardId) : [];
}
