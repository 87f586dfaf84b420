// The set-up every desktop test file shares: one private display for the file, programs launched on it,
// and their clean-up (programs, then the display, then the profiles) however the tests end.
import { afterAll, beforeAll } from 'vitest';
import { launch, startDisplay, type Display, type LaunchOptions, type RunningProgram } from './harness';

export interface DesktopSuite {
  /** The file's display, there once its first hook has run. */
  readonly display: Display;
  /** Launches the program on the display; it and its profile end with the file, or earlier through end(). */
  launch(options?: Omit<LaunchOptions, 'display'>): Promise<RunningProgram>;
  /** Launches, then waits until the start has finished writing to the data folder and shows the board. */
  start(options?: Omit<LaunchOptions, 'display'>): Promise<RunningProgram>;
  /** Stops every program launched so far and removes the profiles they ran in (for an afterEach). */
  end(): Promise<void>;
}

export function desktopSuite(size?: string): DesktopSuite {
  let display: Display | undefined;
  const programs: RunningProgram[] = [];

  /** Stops the programs, then whatever else must go before their profiles do, then removes the profiles. */
  async function end(beforeRemoving = () => {}) {
    const ended = programs.splice(0);
    for (const program of ended) await program.stop();
    beforeRemoving();
    for (const profile of new Set(ended.map((program) => program.profile))) await profile.remove();
  }

  beforeAll(async () => {
    display = await startDisplay(size);
  });
  afterAll(() => end(() => display?.stop()));

  const suite: DesktopSuite = {
    get display() {
      if (!display) throw new Error('the display starts in the first beforeAll of the file');
      return display;
    },
    async launch(options = {}) {
      const program = await launch({ ...options, display: suite.display });
      programs.push(program);
      return program;
    },
    async start(options = {}) {
      const program = await suite.launch(options);
      await program.startupWritten();
      return program;
    },
    end: () => end(),
  };
  return suite;
}
