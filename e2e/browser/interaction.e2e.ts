// Board gestures with Chromium's own mouse, wheel and keys: zooming, dragging with snapping, nudging,
// presses on painted cards, link drafting and library drops.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { BoardReading, TestBox, TestCardRow } from '../../src/app/startup/testSurface';
import { openPage, openTestSurface, stopPreviewServer, type BrowserSession } from './harness';

let session: BrowserSession;
let page: Page;

type Surface = {
  board(): BoardReading;
  setCamera(x: number, y: number, z: number): void;
  loadBox(box: TestBox): void;
  select(ids: readonly string[]): void;
};

beforeAll(async () => {
  session = await openPage();
  page = session.page;
  await openTestSurface(page, 'placeCards');
  await page.locator('.vellora-canvas').waitFor();
});

afterAll(async () => {
  await session?.close();
  stopPreviewServer();
});

const board = () => page.evaluate(() => (window as unknown as { __tavikTest: Surface }).__tavikTest.board());

/** Replaces the box with these cards and sections, and no links, history, selection or edited card. */
async function setup(
  rows: readonly TestCardRow[],
  camera: { x: number; y: number; zoom: number },
  sections: readonly { x: number; y: number; width: number; height: number }[] = [],
): Promise<void> {
  const box: TestBox = {
    cards: rows.map((r) => ({ id: r.id, md: r.md ?? r.id, metadata: {}, createdAt: 1, updatedAt: 1 })),
    placements: rows.flatMap((r) => (r.box ? [{ cardId: r.id, ...r.box }] : [])),
    sections: sections.map((box, i) => ({ id: `group-${i}`, label: '群組', color: '#8b5a71', createdAt: 1, ...box })),
  };
  await page.evaluate(
    ({ box, camera }) => {
      const t = (window as unknown as { __tavikTest: Surface }).__tavikTest;
      t.loadBox(box);
      t.setCamera(camera.x, camera.y, camera.zoom);
    },
    { box, camera },
  );
  await frames(3);
}

/** Waits for n display frames of the page. */
function frames(n: number): Promise<void> {
  return page.evaluate(
    (n) =>
      new Promise<void>((done) => {
        let left = n;
        const tick = () => (--left <= 0 ? done() : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }),
    n,
  );
}

/** Dispatches touch pointer events on the board, as a touch screen delivers them. */
function touch(type: 'pointerdown' | 'pointermove' | 'pointerup', pointerId: number, x: number, y: number) {
  return page.evaluate(
    ({ type, pointerId, x, y }) =>
      document.querySelector('.vellora-canvas')!.dispatchEvent(
        new PointerEvent(type, {
          pointerId,
          pointerType: 'touch',
          isPrimary: pointerId === 1,
          clientX: x,
          clientY: y,
          buttons: type === 'pointerup' ? 0 : 1,
          bubbles: true,
          cancelable: true,
        }),
      ),
    { type, pointerId, x, y },
  );
}

async function liveCard(id: string): Promise<void> {
  await page.locator(`[data-card="${id}"]`).waitFor();
}

const card = (id: string, x: number, y: number, width = 480, height = 320): TestCardRow => ({
  id,
  box: { x, y, width, height },
});

beforeEach(async () => {
  await page.keyboard.up('Alt');
  await page.mouse.up();
});

describe('the wheel on the board', () => {
  it('zooms about the pointer over empty board', async () => {
    await setup([card('far-away', 5000, 5000)], { x: 0, y: 0, zoom: 1 });
    await page.mouse.move(600, 400);
    await page.mouse.wheel(0, 120);
    await page.waitForFunction(() => {
      const c = (window as unknown as { __tavikTest: Surface }).__tavikTest.board().camera;
      return c.zoom < 0.9;
    });
    await frames(20);
    const { camera } = await board();
    expect(camera.zoom).toBeLessThan(1);
    // The world point under the pointer stayed under it.
    expect((600 - camera.x) / camera.zoom).toBeCloseTo(600, 3);
    expect((400 - camera.y) / camera.zoom).toBeCloseTo(400, 3);
  });

  it('moves nothing over a live card that is not edited, and never the camera over the edited one', async () => {
    await setup([card('live-one', 100, 100)], { x: 0, y: 0, zoom: 1 });
    await liveCard('live-one');
    const before = (await board()).camera;
    await page.mouse.move(300, 250);
    await page.mouse.wheel(0, 120);
    await frames(10);
    expect((await board()).camera).toEqual(before);
    // A trackpad pan (a sideways delta) over it still pans the board.
    await page.mouse.wheel(40, 12);
    await page.waitForFunction(
      () => (window as unknown as { __tavikTest: Surface }).__tavikTest.board().camera.x !== 0,
    );
    expect((await board()).camera.zoom).toBe(1);

    await setup([card('live-one', 100, 100)], { x: 0, y: 0, zoom: 1 });
    await page.mouse.click(300, 250);
    expect((await board()).editing).toBe('live-one');
    // Once its editor has loaded, the card fits its one line and its bottom rises above the click: wheel just
    // under its toolbar, inside the card at any height.
    await page.locator('[data-card="live-one"] [data-card-editor]').waitFor();
    await page.mouse.move(300, 150);
    await page.mouse.wheel(0, 120);
    await page.mouse.wheel(40, 12);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, 120);
    await page.keyboard.up('Control');
    await frames(10);
    expect((await board()).camera).toEqual({ x: 0, y: 0, zoom: 1 });
  });
});

describe('panning by hand', () => {
  it('follows a middle-button drag one to one, and a primary drag over a card while Space is held', async () => {
    await setup([card('under-space', 100, 100)], { x: 0, y: 0, zoom: 1 });
    await liveCard('under-space');
    await page.mouse.move(900, 600);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(1000, 650, { steps: 4 });
    await page.mouse.up({ button: 'middle' });
    expect((await board()).camera).toEqual({ x: 100, y: 50, zoom: 1 });

    await page.keyboard.down('Space');
    await page.mouse.move(400, 350);
    await page.mouse.down();
    await page.mouse.move(350, 330, { steps: 4 });
    await page.mouse.up();
    await page.keyboard.up('Space');
    const after = await board();
    expect(after.camera).toEqual({ x: 50, y: 30, zoom: 1 });
    expect(after.placements['under-space']).toMatchObject({ x: 100, y: 100 });
    expect(after.history).toEqual([]);
  });

  it('pans with one touch and zooms about the midpoint of a two-finger pinch', async () => {
    await setup([card('touched', 100, 100)], { x: 0, y: 0, zoom: 0.5 });
    await touch('pointerdown', 1, 600, 400);
    for (const [x, y] of [
      [620, 410],
      [640, 420],
      [650, 430],
    ] as const)
      await touch('pointermove', 1, x, y);
    await touch('pointerup', 1, 650, 430);
    await frames(2);
    expect((await board()).camera).toEqual({ x: 50, y: 30, zoom: 0.5 });

    // The fingers land 200 pixels apart about (700, 400); the first move only measures them, then they spread
    // to 400 apart, one finger at a time: the zoom doubles about their midpoint.
    const worldX = (700 - 50) / 0.5;
    const worldY = (400 - 30) / 0.5;
    await touch('pointerdown', 1, 600, 400);
    await touch('pointerdown', 2, 800, 400);
    await touch('pointermove', 2, 800, 400);
    for (const d of [50, 100]) {
      await touch('pointermove', 1, 600 - d, 400);
      await touch('pointermove', 2, 800 + d, 400);
    }
    await touch('pointerup', 1, 500, 400);
    await touch('pointerup', 2, 900, 400);
    await frames(2);
    const { camera, history } = await board();
    expect(camera.zoom).toBeCloseTo(1, 6);
    // Each finger's move zooms about the midpoint of that moment, which sways 25 pixels either way.
    expect(Math.abs((700 - camera.x) / camera.zoom - worldX)).toBeLessThan(30);
    expect((400 - camera.y) / camera.zoom).toBeCloseTo(worldY, 3);
    expect(history).toEqual([]);
  });
});

describe('dragging live cards', () => {
  it('snaps edge to edge with one guide and records one whole-pixel move', async () => {
    await setup([card('left-card', 0, 0), card('right-card', 600, 200)], { x: 100, y: 100, zoom: 1 });
    await liveCard('right-card');
    await page.mouse.move(760, 320);
    await page.mouse.down();
    await page.mouse.move(700, 320.4, { steps: 4 });
    await page.mouse.move(643.3, 320.4, { steps: 3 });
    await frames(2);
    expect(await page.locator('.vellora-snap-guide').count()).toBe(1);
    await page.mouse.up();
    const after = await board();
    expect(after.placements['right-card']).toMatchObject({ x: 480, y: 200 });
    expect(after.history).toEqual([
      { kind: 'movePlacements', cards: [{ id: 'right-card', fromX: 600, fromY: 200, toX: 480, toY: 200 }] },
    ]);
    expect(await page.locator('.vellora-snap-guide').count()).toBe(0);
  });

  it('moves the selection toolbar with the dragged selection and with the camera', async () => {
    await setup([card('sel-a', 100, 300, 300, 200), card('sel-b', 500, 300, 300, 200)], { x: 0, y: 0, zoom: 1 });
    await liveCard('sel-b');
    await page.evaluate(() => (window as unknown as { __tavikTest: Surface }).__tavikTest.select(['sel-a', 'sel-b']));
    const toolbar = page.locator('.vellora-multiselect-toolbar');
    const place = () => toolbar.evaluate((e: HTMLElement) => [e.style.left, e.style.top]);
    const origin = await page.locator('.vellora-canvas').evaluate((e) => e.getBoundingClientRect().toJSON());
    // Centred over the selection, 56 pixels above it.
    expect(await place()).toEqual([`${origin.left + 450}px`, `${origin.top + 244}px`]);
    await page.mouse.move(origin.left + 650, origin.top + 400);
    await page.mouse.down();
    await page.mouse.move(origin.left + 750, origin.top + 450, { steps: 4 });
    await page.mouse.up();
    expect(await place()).toEqual([`${origin.left + 550}px`, `${origin.top + 294}px`]);
    await page.evaluate(() => (window as unknown as { __tavikTest: Surface }).__tavikTest.setCamera(-100, 20, 1));
    await expect.poll(place).toEqual([`${origin.left + 450}px`, `${origin.top + 314}px`]);
  });

  it('takes a press that moves 3 pixels for a click', async () => {
    await setup([card('click-me', 100, 100)], { x: 0, y: 0, zoom: 1 });
    await liveCard('click-me');
    await page.mouse.move(300, 250);
    await page.mouse.down();
    await page.mouse.move(303, 247, { steps: 2 });
    await page.mouse.up();
    const after = await board();
    expect(after.placements['click-me']).toMatchObject({ x: 100, y: 100 });
    expect(after.history).toEqual([]);
    expect(after.editing).toBe('click-me');
  });

  it('ends a drag cut short by leaving the window as one whole-pixel step', async () => {
    await setup([card('blurred', 100, 100)], { x: 0, y: 0, zoom: 0.9 });
    await liveCard('blurred');
    await page.mouse.move(300, 250);
    await page.mouse.down();
    await page.mouse.move(350.7, 291.3, { steps: 3 });
    await frames(2);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.mouse.up();
    const after = await board();
    const p = after.placements['blurred']!;
    expect(Number.isInteger(p.x) && Number.isInteger(p.y)).toBe(true);
    expect(after.history).toHaveLength(1);
    expect(await page.evaluate(() => document.body.classList.contains('vellora-dragging'))).toBe(false);
  });
});

describe('keys on the board', () => {
  it('makes three arrow presses 100 ms apart one undo step', async () => {
    await setup([card('nudged', 100, 100)], { x: 0, y: 0, zoom: 1 });
    // A box over the card selects it.
    await page.mouse.move(60, 80);
    await page.mouse.down();
    await page.mouse.move(200, 200, { steps: 4 });
    await page.mouse.up();
    expect((await board()).selected).toEqual(['nudged']);
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('ArrowRight');
      await page.waitForTimeout(100);
    }
    await page.waitForFunction(
      () => (window as unknown as { __tavikTest: Surface }).__tavikTest.board().history.length > 0,
    );
    const after = await board();
    expect(after.history).toEqual([
      { kind: 'movePlacements', cards: [{ id: 'nudged', fromX: 100, fromY: 100, toX: 103, toY: 100 }] },
    ]);
  });

  it('ends a pending nudge run before a section is dragged or resized, each its own undo step', async () => {
    // The nudged card lies in the section, so a merged run would swallow the section's move.
    await setup([card('inside', 650, 200, 300, 200)], { x: 0, y: 0, zoom: 1 }, [
      { x: 600, y: 100, width: 400, height: 400 },
    ]);
    await page.evaluate(() => (window as unknown as { __tavikTest: Surface }).__tavikTest.select(['inside']));
    await page.keyboard.press('ArrowRight');
    await page.mouse.move(800, 110);
    await page.mouse.down();
    await page.mouse.move(850, 160, { steps: 4 });
    await page.mouse.up();
    await page.keyboard.press('ArrowDown');
    // The section's bottom-right handle, now about (1050, 550).
    await page.mouse.move(1046, 546);
    await page.mouse.down();
    await page.mouse.move(1096, 596, { steps: 4 });
    await page.mouse.up();
    await page.waitForTimeout(500);
    expect((await board()).history).toEqual([
      { kind: 'movePlacements', cards: [{ id: 'inside', fromX: 650, fromY: 200, toX: 651, toY: 200 }] },
      { kind: 'shiftSection', id: 'group-0', dx: 50, dy: 50, cardIds: ['inside'] },
      { kind: 'movePlacements', cards: [{ id: 'inside', fromX: 701, fromY: 250, toX: 701, toY: 251 }] },
      {
        kind: 'resizeSection',
        id: 'group-0',
        before: { x: 650, y: 150, width: 400, height: 400 },
        after: { x: 650, y: 150, width: 450, height: 450 },
      },
    ]);
  });
});

describe('painted cards', () => {
  const PAINTED = { x: 0, y: 0, zoom: 0.3 };

  it('opens a card pressed twice within 400 ms', async () => {
    await setup([card('painted-a', 200, 200)], PAINTED);
    expect(await page.locator('[data-card]').count()).toBe(0);
    await page.mouse.click(130, 120);
    expect((await board()).selected).toEqual(['painted-a']);
    await page.mouse.click(130, 120);
    await page.waitForFunction(
      () => (window as unknown as { __tavikTest: Surface }).__tavikTest.board().editing === 'painted-a',
    );
  });

  it('links an Alt-drag to the card it is dropped near, once', async () => {
    // Card b spans board x 300..444 at zoom 0.3; the release is 20 board pixels left of it.
    const rows = [card('source-a', 0, 0), card('target-b', 1000, 0)];
    for (let round = 0; round < 2; round++) {
      if (round === 0) await setup(rows, { ...PAINTED, y: 100 });
      await page.keyboard.down('Alt');
      await page.mouse.move(60, 140);
      await page.mouse.down();
      await page.mouse.move(200, 150, { steps: 5 });
      await page.mouse.move(280, 150, { steps: 3 });
      await page.mouse.up();
      await page.keyboard.up('Alt');
    }
    const links = (await board()).links;
    expect(links).toHaveLength(1);
    expect(links[0]).toMatchObject({ fromId: 'source-a', toId: 'target-b', type: 'manual' });
    expect(links[0]).not.toHaveProperty('toKind');
  });
  it('opens the section, selection or board menu on a right press over a painted card, never its own', async () => {
    // At zoom 0.3: 'alone' covers screen (60, 60)-(204, 156), 'grouped' (360, 60)-(504, 156) inside the section.
    const rows = [card('alone', 200, 200), card('grouped', 1200, 200), card('third', 200, 1200)];
    await setup(rows, PAINTED, [{ x: 1000, y: 0, width: 1000, height: 1000 }]);
    expect(await page.locator('[data-card]').count()).toBe(0);
    const boardMenu = page.locator('.vellora-canvas-menu');
    const cardMenu = page.locator('.vellora-context-menu');
    const cases = [
      { at: [130, 110], selected: [], shows: boardMenu.getByText('新卡片') },
      { at: [430, 110], selected: [], shows: boardMenu.getByText('編輯群組…') },
      { at: [130, 110], selected: ['alone', 'grouped', 'third'], shows: cardMenu.getByText('選中 3 張卡') },
    ] as const;
    for (const { at, selected, shows } of cases) {
      await page.evaluate(
        (ids) => (window as unknown as { __tavikTest: Surface }).__tavikTest.select(ids),
        selected as readonly string[],
      );
      await page.mouse.click(at[0], at[1], { button: 'right' });
      await shows.waitFor();
      if (selected.length === 0) expect(await cardMenu.count()).toBe(0);
      await page.keyboard.press('Escape');
      await shows.waitFor({ state: 'detached' });
    }
  });

  it('names a small painted card under the pointer: 60 pixels wide on screen, not 64', async () => {
    // At zoom 0.25: 'narrow' is 60 px wide at screen (100, 100), 'wide' 64 px at (300, 100).
    await setup(
      [
        { id: 'narrow', md: '', box: { x: 400, y: 400, width: 240, height: 320 } },
        { id: 'wide', md: '# Wide', box: { x: 1200, y: 400, width: 256, height: 320 } },
      ],
      { x: 0, y: 0, zoom: 0.25 },
    );
    const title = page.locator('.vellora-hover-title');
    await page.mouse.move(120, 130);
    await title.getByText('(空白卡片)').waitFor();
    await page.mouse.move(330, 130);
    await title.waitFor({ state: 'detached' });
    await frames(3);
    expect(await title.count()).toBe(0);
  });
});

describe('dropping cards from the library', () => {
  it('places five unplaced cards in a 3 × 2 grid around the drop point, skipping placed ones', async () => {
    const ids = ['lib-1', 'lib-2', 'lib-3', 'lib-4', 'lib-5'];
    await setup([...ids.map((id) => ({ id })), card('placed', 9000, 9000)], { x: 0, y: 0, zoom: 0.5 });
    await page.evaluate((ids) => {
      const target = document.querySelector('.vellora-canvas')!;
      const data = new DataTransfer();
      data.setData('application/x-vellora-card-ids', JSON.stringify([...ids, 'placed', 'missing']));
      data.setData('application/x-vellora-card-id', ids[0]!);
      data.setData('text/plain', ids[0]!);
      const at = { clientX: 500, clientY: 400, bubbles: true, cancelable: true, dataTransfer: data };
      target.dispatchEvent(new DragEvent('dragover', at));
      target.dispatchEvent(new DragEvent('drop', at));
    }, ids);
    const { placements, history } = await board();
    // The drop point is world (1000, 800); the block is 1520 × 680.
    expect(ids.map((id) => [placements[id]?.x, placements[id]?.y])).toEqual([
      [240, 460],
      [760, 460],
      [1280, 460],
      [240, 820],
      [760, 820],
    ]);
    expect(placements['placed']).toMatchObject({ x: 9000, y: 9000 });
    expect(history).toEqual([]);
  });
});

describe('input the board does not expect', () => {
  it('keeps the camera finite under huge wheel deltas and ignores a release without a press', async () => {
    await setup([card('calm', 2000, 2000)], { x: 0, y: 0, zoom: 1 });
    await page.evaluate(() => {
      const target = document.querySelector('.vellora-canvas')!;
      for (const [deltaY, ctrlKey] of [
        [Number.MAX_VALUE, false],
        [-Number.MAX_VALUE, true],
        [1e308, true],
        [-1e308, false],
      ] as const) {
        target.dispatchEvent(new WheelEvent('wheel', { deltaY, ctrlKey, clientX: 400, clientY: 300, bubbles: true }));
      }
      target.dispatchEvent(new PointerEvent('pointerup', { clientX: 10, clientY: 10, bubbles: true }));
    });
    await frames(30);
    const { camera, history, selected } = await board();
    expect([camera.x, camera.y, camera.zoom].every(Number.isFinite)).toBe(true);
    expect(history).toEqual([]);
    expect(selected).toEqual([]);
  });
});
