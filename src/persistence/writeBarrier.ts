/**
 * Set by a restore before it swaps the data folder's box: from then on the stores hold data that the
 * restore replaces, so no save of theirs may reach the disk until the page reloads, or until a swap
 * that failed has been taken back.
 */
export interface WriteBarrier {
  set(): void;
  lift(): void;
  isSet(): boolean;
}

export function createWriteBarrier(): WriteBarrier {
  let set = false;
  return {
    set: () => {
      set = true;
    },
    lift: () => {
      set = false;
    },
    isSet: () => set,
  };
}
