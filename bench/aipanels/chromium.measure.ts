// The assistant panel in headless Chromium against a local endpoint: send to the first piece painted in
// the bubble beside send to the first byte, and the frames while a 20 KB answer streams in 2,000 pieces.
// Run: npx vite build && npx vitest run --config bench/aipanels/vitest.config.ts
// Targets: first piece painted within 1.2 x (first byte) + 16 ms, median and p95; p95 frame <= 16.7 ms.
import { afterAll, beforeAll, it } from 'vitest';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from '../../e2e/browser/harness';
import { measureFirstPiece, measureStream, placeBenchCard, startBenchEndpoint, type InPage } from './panelRuns';

let endpoint: Awaited<ReturnType<typeof startBenchEndpoint>>;
let session: BrowserSession;

const inPage: InPage = (body) =>
  session.page.evaluate((source) => new Function(`return (async () => { ${source} })();`)(), body);

beforeAll(async () => {
  endpoint = await startBenchEndpoint();
  session = await openPage();
  await openTestSurface(session.page, 'aiPanels');
  await placeBenchCard(inPage);
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
  endpoint?.close();
});

it.each([100, 1000])('first piece painted beside first byte after %i ms', (delay) =>
  measureFirstPiece('Chromium', inPage, endpoint.origin, delay),
);

it('frames while a 20 KB answer streams', () => measureStream('Chromium', inPage, endpoint.origin));
