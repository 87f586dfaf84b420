// The assistant panel in the real program (tavik-test under Xvfb, answers through the host's HTTP client):
// send to the first piece painted beside send to the first byte, and the frames of a 20 KB stream.
// Needs scripts/build-host.sh. Run: npx vitest run --config bench/aipanels/vitest.config.ts
// Targets: first piece painted within 1.2 x (first byte) + 16 ms, median and p95; p95 frame <= 16.7 ms
// (Xvfb paces an idle page's frames above 16.7 ms itself: the idle figure printed beside is the baseline).
import { resolve } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { freshProfile, launch, startDisplay, type Display, type RunningProgram } from '../../e2e/desktop/harness';
import { measureFirstPiece, measureStream, placeBenchCard, startBenchEndpoint, type InPage } from './panelRuns';

const IN_DBUS_SESSION = resolve(import.meta.dirname, '../../host/src/services/tests/in_dbus_session.sh');

let endpoint: Awaited<ReturnType<typeof startBenchEndpoint>>;
let display: Display;
let program: RunningProgram;

const inPage: InPage = (body) => program.evaluate(body);

beforeAll(async () => {
  endpoint = await startBenchEndpoint();
  display = await startDisplay();
  const profile = await freshProfile();
  program = await launch({
    display,
    profile,
    env: { TAVIK_KEYRING_DATA: `${profile.home}/.local/share` },
    wrap: (command) => [IN_DBUS_SESSION, 'env', `HOME=${profile.home}`, ...command],
  });
  await program.startupWritten();
  await placeBenchCard(inPage);
});

afterAll(async () => {
  const profile = program?.profile;
  await program?.stop();
  await profile?.remove();
  display?.stop();
  endpoint?.close();
});

it.each([100, 1000])('first piece painted beside first byte after %i ms', (delay) =>
  measureFirstPiece('real program', inPage, endpoint.origin, delay),
);

it('frames while a 20 KB answer streams', () => measureStream('real program', inPage, endpoint.origin));
