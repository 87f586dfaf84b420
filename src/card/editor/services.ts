// What the editor takes from the layers above the cards: full-text search for the reference menu and the
// board's mapping of screen points for dragging text out. Kept free of the editor framework, so the page
// can provide them without loading the editor's bundle.

type Search = (query: string, limit: number) => readonly { id: string }[];
type BoardPoint = (clientX: number, clientY: number) => { x: number; y: number } | null;

let fulltext: Search = () => [];
let boardPoint: BoardPoint = () => null;

export function provideCardRefSearch(search: Search): void {
  fulltext = search;
}

/** The board's world point under a screen point, or null when no board is shown. */
export function provideBoardPoint(map: BoardPoint): void {
  boardPoint = map;
}

export function searchCardsFulltext(query: string, limit: number): readonly { id: string }[] {
  return fulltext(query, limit);
}

export function worldPointAt(clientX: number, clientY: number): { x: number; y: number } | null {
  return boardPoint(clientX, clientY);
}
