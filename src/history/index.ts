export {
  type HistoryAction,
  type HistoryKind,
  type MetadataChange,
  type PlacementMove,
  type RemovedCard,
} from './historyTypes';
export { applyMetadataBatch, type HistoryState, pushHistory, STACK_LIMIT, useHistoryStore } from './historyStore';
export { applyHistoryAction } from './applyHistory';
