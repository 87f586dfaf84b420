export * from './historyTypes';
export * from './historyStore';
export { applyHistoryAction } from './applyHistory';
