// The texts the cards had when the box was loaded. A card whose text still matches is unchanged: showing
// it must not rewrite its layout, since heights measured with this machine's fonts would then be saved
// over what another machine or a hand-made file gave it.

let loaded: ReadonlyMap<string, string> = new Map();

export function rememberLoadedTexts(cards: readonly { readonly id: string; readonly md: string }[]): void {
  loaded = new Map(cards.map((c) => [c.id, c.md] as const));
}

/** True for a card made since loading or whose text differs from the loaded one. */
export function changedSinceLoad(card: { readonly id: string; readonly md: string }): boolean {
  return loaded.get(card.id) !== card.md;
}
