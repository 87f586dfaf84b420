export { applyMetadataBatch, pushHistory, useHistoryStore } from './historyStore';
export type { HistoryAction, MetadataChange, PlacementMove, RemovedCard } from './historyTypes';
