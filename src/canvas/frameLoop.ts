// The board's one animation frame. Listeners only mark the jobs a change calls for; a frame runs the marked
// jobs phase by phase, so a camera that input or a flight moves early in a frame is the camera every later
// phase draws with in that same frame. A job marked while its phase is still ahead runs in this frame; one
// marked later runs in the next. Work that may wait (bitmaps made ahead) runs after the frame, while idle.

import { whenIdle } from '../lib';
import type { Camera } from './camera';
import { createFrameState, type FrameState } from './frameState';

/** The phases of a frame, in the order they run. */
export const PHASES = [
  /** Gesture input gathered since the last frame, applied once. */
  'input',
  /** Flights and the smooth wheel zoom. */
  'camera',
  /** The visible cards and which of them are live. */
  'sets',
  /** The world layer's transform: live cards, links and section frames move with it. */
  'world',
  /**
   * What follows the camera beside the world layer: the section frames shown and their headers' size, the dot
   * grid, the selection's toolbar, the card under the pointer.
   */
  'overlays',
  /** The drawing surface of the painted cards. */
  'paint',
] as const;
export type Phase = (typeof PHASES)[number];

export interface FrameJob {
  /** Asks for the job: in this frame while its phase is still ahead, else in the next. */
  mark(): void;
  stop(): void;
}

/** What drives the loop: the display's frames in the page, a fake clock in tests. */
export interface FrameScheduler {
  /** Asks for one call of `frame` with the frame's time; answers its cancel. */
  request(frame: (time: number) => void): () => void;
  /** Runs `work` once the page is idle, with a clock of the milliseconds it may take; answers its cancel. */
  idle(work: (timeLeft: () => number) => void): () => void;
  now(): number;
}

/** Which camera each layer showed in one frame; a layer that ran nothing keeps its last. */
export type LayerCameras = Record<string, Camera>;

interface Job {
  readonly phase: number;
  readonly run: (time: number) => void;
  marked: boolean;
}

interface IdleJob {
  readonly work: (timeLeft: () => number) => boolean;
  marked: boolean;
}

/** The longest idle work after one frame, however long the scheduler's idle period: one display frame. */
const IDLE_SLICE_MS = 16;

export interface FrameLoop {
  /** The painter's and the tiers' state, kept for the page. */
  readonly state: FrameState;
  job(phase: Phase, run: (time: number) => void): FrameJob;
  /** Idle work; `work` answers whether some is left, and is then run again after a later frame. */
  idleJob(work: (timeLeft: () => number) => boolean): FrameJob;
  /** The scheduler's clock. */
  now(): number;
  /** Replaces the scheduler and answers the one replaced; a pending frame is asked for again from the new one. */
  useScheduler(scheduler: FrameScheduler): FrameScheduler;
  /** Starts a record of the camera each layer showed per frame (the benchmark reads it). */
  recordCameras(on: boolean): void;
  /** A layer's note of the camera it drew or placed itself with in the running frame. */
  noteCamera(layer: string, camera: Camera): void;
  takeCameraRecord(): LayerCameras[];
}

/** Frames from the display, idle work from the browser's idle callbacks (a short task where there are none). */
export const displayScheduler: FrameScheduler = {
  request(frame) {
    const id = requestAnimationFrame(frame);
    return () => cancelAnimationFrame(id);
  },
  idle: whenIdle,
  now: () => performance.now(),
};

export function createFrameLoop(initial: FrameScheduler = displayScheduler): FrameLoop {
  let scheduler = initial;
  const jobs: Job[] = [];
  const idleJobs: IdleJob[] = [];
  let cancelFrame: (() => void) | null = null;
  let cancelIdle: (() => void) | null = null;
  /** The phase running, or -1 between frames. */
  let running = -1;
  let record: LayerCameras[] | null = null;
  const shown: LayerCameras = {};

  const requestFrame = () => {
    cancelFrame ??= scheduler.request(runFrame);
  };
  const requestIdle = () => {
    cancelIdle ??= scheduler.idle(runIdle);
  };

  function runFrame(time: number): void {
    cancelFrame = null;
    for (let phase = 0; phase < PHASES.length; phase++) {
      running = phase;
      for (const job of jobs) {
        if (job.phase !== phase || !job.marked) continue;
        job.marked = false;
        try {
          job.run(time);
        } catch (error) {
          // One layer's fault must not cost the others their frame.
          console.error('[frame]', PHASES[phase], error);
        }
      }
    }
    running = -1;
    record?.push({ ...shown });
    if (jobs.some((job) => job.marked)) requestFrame();
    if (idleJobs.some((job) => job.marked)) requestIdle();
  }

  function runIdle(timeLeft: () => number): void {
    cancelIdle = null;
    const until = scheduler.now() + IDLE_SLICE_MS;
    const left = () => Math.min(timeLeft(), until - scheduler.now());
    for (const job of idleJobs) {
      if (!job.marked || left() <= 0) continue;
      job.marked = false;
      try {
        job.marked = job.work(left);
      } catch (error) {
        console.error('[frame] idle', error);
      }
    }
    // What is left goes on in the next idle period, a short slice at a time.
    if (idleJobs.some((job) => job.marked)) requestIdle();
  }

  return {
    state: createFrameState(),
    job(phase, run) {
      const job: Job = { phase: PHASES.indexOf(phase), run, marked: false };
      jobs.push(job);
      return {
        mark() {
          job.marked = true;
          if (running === -1 || job.phase <= running) requestFrame();
        },
        stop() {
          job.marked = false;
          jobs.splice(jobs.indexOf(job), 1);
        },
      };
    },
    idleJob(work) {
      const job: IdleJob = { work, marked: false };
      idleJobs.push(job);
      return {
        mark() {
          job.marked = true;
          // Asked for after the next frame: marking it asks for no frame of its own.
          if (running === -1 && cancelFrame === null) requestIdle();
        },
        stop() {
          job.marked = false;
          idleJobs.splice(idleJobs.indexOf(job), 1);
        },
      };
    },
    now: () => scheduler.now(),
    useScheduler(next) {
      const previous = scheduler;
      const hadFrame = cancelFrame !== null;
      const hadIdle = cancelIdle !== null;
      cancelFrame?.();
      cancelIdle?.();
      cancelFrame = cancelIdle = null;
      scheduler = next;
      if (hadFrame) requestFrame();
      if (hadIdle) requestIdle();
      return previous;
    },
    recordCameras(on) {
      record = on ? [] : null;
    },
    noteCamera(layer, camera) {
      shown[layer] = { x: camera.x, y: camera.y, zoom: camera.zoom };
    },
    takeCameraRecord() {
      const taken = record ?? [];
      if (record) record = [];
      return taken;
    },
  };
}

/** The page's board frames. */
export const boardFrames: FrameLoop = createFrameLoop();
