/**
 * Set by a restore before it clears the data folder: from then on the stores hold data that the
 * restore replaces, so no save of theirs may reach the disk until the page reloads.
 */
export interface WriteBarrier {
  set(): void;
  isSet(): boolean;
}

export function createWriteBarrier(): WriteBarrier {
  let set = false;
  return {
    set: () => {
      set = true;
    },
    isSet: () => set,
  };
}
