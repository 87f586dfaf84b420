// Drives the board's frame loop by hand for tests: frames run when a test steps the fake clock, idle work when
// it says so, and nothing runs behind its back.

import { boardFrames, type FrameLoop, type FrameScheduler } from './frameLoop';

export const FRAME_MS = 16;

export interface FrameDriver {
  /** The fake clock, in milliseconds. */
  readonly now: number;
  /** Moves the clock on by `ms` and runs the frame asked for, if any; answers whether one ran. */
  step(ms?: number): boolean;
  /** Steps until no frame is asked for, at most `limit` frames; answers how many ran. */
  run(limit?: number, ms?: number): number;
  /** As run, calling `check` after each frame, to look at what that frame left. */
  runEach(check: () => void, limit?: number): number;
  /** Runs the idle work asked for, with `ms` of idle time; answers whether any ran. */
  idle(ms?: number): boolean;
  /** Whether a frame is asked for. */
  readonly pending: boolean;
  /** Gives the loop back its previous scheduler. */
  restore(): void;
}

/** Where the next driver's clock starts: state kept by the loop must never see its clock go back. */
let nextStart = 1_000;

export function driveFrames(loop: FrameLoop = boardFrames): FrameDriver {
  let now = nextStart;
  let frame: ((time: number) => void) | null = null;
  let idleWork: ((timeLeft: () => number) => void) | null = null;
  const scheduler: FrameScheduler = {
    request(run) {
      frame = run;
      return () => {
        if (frame === run) frame = null;
      };
    },
    idle(work) {
      idleWork = work;
      return () => {
        if (idleWork === work) idleWork = null;
      };
    },
    now: () => now,
  };
  const previous = loop.useScheduler(scheduler);
  const driver: FrameDriver = {
    get now() {
      return now;
    },
    get pending() {
      return frame !== null;
    },
    step(ms = FRAME_MS) {
      now += ms;
      const run = frame;
      frame = null;
      run?.(now);
      return run !== null;
    },
    run(limit = 200, ms = FRAME_MS) {
      let ran = 0;
      while (ran < limit && frame !== null) {
        driver.step(ms);
        ran++;
      }
      return ran;
    },
    runEach(check, limit = 200) {
      let ran = 0;
      while (ran < limit && driver.step()) {
        ran++;
        check();
      }
      return ran;
    },
    idle(ms = 50) {
      const work = idleWork;
      idleWork = null;
      const until = now + ms;
      work?.(() => until - now);
      return work !== null;
    },
    restore() {
      nextStart = now + 1_000;
      loop.useScheduler(previous);
    },
  };
  return driver;
}
