// The real program for the benchmarks: the test build under its own Xvfb, on a fresh profile, once its
// start-up writes are done.
import { freshProfile, launch, startDisplay, type Display, type RunningProgram } from '../e2e/desktop/harness';

export async function withDesktopProgram<T>(
  work: (program: RunningProgram, display: Display) => Promise<T>,
  options: { screen?: string; env?: Record<string, string> } = {},
): Promise<T> {
  const display = await startDisplay(options.screen);
  const profile = await freshProfile();
  try {
    const program = await launch({ display, profile, env: options.env });
    try {
      await program.startupWritten();
      return await work(program, display);
    } finally {
      await program.stop();
    }
  } finally {
    await profile.remove();
    display.stop();
  }
}
