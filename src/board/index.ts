// The full-screen card comes first: its style sheet must load before the card view's, whose rules of the
// same weight win over it.
export { FullscreenCard } from './card/FullscreenCard';
export { InfiniteCanvas } from './InfiniteCanvas';
export { CardView } from './card/CardView';
export { preloadCardEditor } from './card/cardEditor';
