// Fake claude and codex tools for desktop tests: each runs the script in the test home named by its
// prompt's last line, so every test brings its own behaviour.
import { chmod, mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';

const FAKE_TOOL = '#!/bin/sh\nscript=$(cat | tail -n 1)\nexec /bin/sh "$HOME/$script"\n';

/** Puts the fake tools in `home`/.local/bin, where the host looks for them. */
export async function installFakeTools(home: string, tools: readonly string[] = ['claude', 'codex']) {
  await mkdir(join(home, '.local/bin'), { recursive: true });
  for (const tool of tools) {
    await writeFile(join(home, '.local/bin', tool), FAKE_TOOL);
    await chmod(join(home, '.local/bin', tool), 0o755);
  }
}
