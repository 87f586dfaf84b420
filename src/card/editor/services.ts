// What the editor takes from the layers above the cards: full-text search for the reference menu and the
// board's mapping of screen points for dragging text out. Kept free of the editor framework, so the page
// can provide them without loading the editor's bundle.

type Search = (query: string, limit: number) => readonly { id: string }[];
type BoardPoint = (clientX: number, clientY: number) => { x: number; y: number } | null;

const noSearch: Search = () => [];
const noBoard: BoardPoint = () => null;
let fulltext = noSearch;
let boardPoint = noBoard;

/** Answers the withdrawal, after which the reference menu finds nothing. */
export function provideCardRefSearch(search: Search): () => void {
  fulltext = search;
  return () => {
    if (fulltext === search) fulltext = noSearch;
  };
}

/** The board's world point under a screen point, or null when no board is shown; answers the withdrawal. */
export function provideBoardPoint(map: BoardPoint): () => void {
  boardPoint = map;
  return () => {
    if (boardPoint === map) boardPoint = noBoard;
  };
}

export function searchCardsFulltext(query: string, limit: number): readonly { id: string }[] {
  return fulltext(query, limit);
}

export function worldPointAt(clientX: number, clientY: number): { x: number; y: number } | null {
  return boardPoint(clientX, clientY);
}
