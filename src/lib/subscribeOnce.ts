/**
 * Wraps a subscription so that it is made at most once at a time: each call answers the stop of the one that
 * runs, making it first when none does. A follower can thus be started by the page and by its first reader alike.
 */
export function subscribeOnce(subscribe: () => () => void): () => () => void {
  let running: (() => void) | null = null;
  return () => {
    if (running) return running;
    const unsubscribe = subscribe();
    const stop = () => {
      unsubscribe();
      if (running === stop) running = null;
    };
    running = stop;
    return stop;
  };
}
