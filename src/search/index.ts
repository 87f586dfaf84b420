export { MAX_RESULTS, SearchBar } from './SearchBar';
export { followCardsForFulltext, searchFulltext } from './fulltext';
export {
  followCardsForEmbeddings,
  loadEmbeddingCache,
  searchSemantic,
  semanticNeighbors,
  stopBackgroundEmbedding,
} from './semantic';
export { useSemanticStatus } from './semanticStatus';
