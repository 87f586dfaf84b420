// Work a moment after the last of a stream of changes (a drag changes the stores every frame). Moving the due
// time on is a plain write: the timer, when it fires before the due time, waits out the rest, so a change every
// frame does not clear and set a timer every frame.

export interface DueTimer {
  /** Fires `ms` from now, unless a later call moves that on or pulls it in. */
  after(ms: number): void;
  cancel(): void;
  readonly pending: boolean;
}

export function dueTimer(fire: () => void): DueTimer {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let due = 0;
  let firesAt = 0;

  const wait = (ms: number) => {
    firesAt = Date.now() + ms;
    timer = setTimeout(() => {
      timer = null;
      const left = due - Date.now();
      if (left > 0) wait(left);
      else fire();
    }, ms);
  };
  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  return {
    after(ms) {
      due = Date.now() + ms;
      if (timer !== null && firesAt <= due) return;
      cancel();
      wait(ms);
    },
    cancel,
    get pending() {
      return timer !== null;
    },
  };
}
