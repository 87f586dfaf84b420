// Runs one board scenario inside the page and answers its frame figures. Loaded as text into Chromium
// and into the desktop program's web view; needs the page's test surface (window.__tavikTest).
/* global window, document, requestAnimationFrame, MutationObserver, PointerEvent */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
async function runBoardScenario(scenario, box) {
  const t = window.__tavikTest;
  const W = 1280;
  const H = 800;
  const worldW = box.columns * (box.width + box.gap);
  const worldH = box.rows * (box.height + box.gap);
  const cx = worldW / 2;
  const cy = worldH / 2;
  const centre = (wx, wy, z) => t.setCamera(W / 2 - wx * z, H / 2 - wy * z, z);
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  // Settles by time, not by a count of frames: the desktop program under Xvfb may paint only a few frames a
  // second, where 120 frames would take most of a minute.
  const settle = async (ms) => {
    const until = performance.now() + ms;
    for (let i = 0; i < 5 || performance.now() < until; i++) await frame();
  };

  // Start each scenario from its first camera, settled, with its own logs.
  const start = { pan01: 0.1, pan005: 0.05, sweep: 0.05, pan1: 1, flights: 0.6, dragOne: 1, drag500: 1, box: 0.05 }[
    scenario
  ];
  // The box selection starts on empty board above and left of the first card.
  if (scenario === 'box') t.setCamera(100 + 400 * start, 100 + 400 * start, start);
  else centre(cx, cy, start);
  t.select([]);
  await settle(scenario === 'pan1' || scenario.startsWith('drag') ? 2000 : 500);
  // A drag presses on a live card: give the board up to ten more seconds to mount one.
  const patience = performance.now() + 10_000;
  while (scenario.startsWith('drag') && !document.querySelector('[data-card]') && performance.now() < patience) {
    await frame();
  }
  t.takeDrawLog();
  t.recordLayerCameras(true);
  const press = scenario === 'box' || scenario.startsWith('drag') ? startPress(scenario) : null;
  t.takeCardStoreUpdates();

  const world = document.querySelector('.vellora-world');
  let added = 0;
  const observer = new MutationObserver((records) => {
    for (const r of records) for (const n of r.addedNodes) if (n.nodeType === 1 && n.matches('[data-card]')) added++;
  });
  if (world) observer.observe(world, { childList: true });

  let maxUpdates = 0;
  let maxLive = 0;
  let maxNew = 0;
  const intervals = [];
  const work = [];
  const run = async (durationMs, step) => {
    const timed = await timeFrames(durationMs, step, () => {
      const live = document.querySelectorAll('[data-card]').length;
      maxLive = Math.max(maxLive, live);
      maxNew = Math.max(maxNew, added);
      maxUpdates = Math.max(maxUpdates, t.takeCardStoreUpdates());
      added = 0;
    });
    intervals.push(...timed.intervals);
    work.push(...timed.work);
  };

  const swing = (p) => Math.sin(p * Math.PI * 4); // two passes back and forth
  if (scenario === 'pan01' || scenario === 'pan005') {
    const z = start;
    const reach = Math.min(worldW, worldH) * 0.35;
    await run(5000, (p) => centre(cx + reach * swing(p), cy + reach * 0.5 * swing(p + 0.125), z));
  } else if (scenario === 'sweep') {
    await run(5000, (p) => {
      const up = p < 0.5 ? p * 2 : 2 - p * 2;
      centre(cx, cy, 0.05 * Math.pow(2 / 0.05, up));
    });
  } else if (scenario === 'pan1') {
    const reach = 2.5 * (box.width + box.gap);
    await run(5000, (p) => centre(cx + reach * swing(p), cy, 1));
  } else if (press) {
    // Drags run to the right edge and scroll the board there, then to the left edge; the box runs to the
    // bottom-right corner and scrolls there.
    await run(5000, (p) => {
      const phase = press.target.classList.contains('vellora-canvas') ? p : p < 0.5 ? p * 2 : (p - 0.5) * 2;
      const goal = scenario === 'box' ? { x: W - 4, y: H - 4 } : { x: p < 0.5 ? W - 6 : 6, y: press.from.y };
      const from = p < 0.5 || scenario === 'box' ? press.from : { x: W - 6, y: press.from.y };
      const k = Math.min(1, phase / 0.2);
      press.last = { x: from.x + (goal.x - from.x) * k, y: from.y + (goal.y - from.y) * k };
      pointer('pointermove', press.target, press.last.x, press.last.y);
    });
  } else if (scenario === 'flights') {
    let seed = 11;
    const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
    const targets = Array.from({ length: 10 }, () => [random() * worldW, random() * worldH]);
    let next = 0;
    await run(6000, (_p, elapsed) => {
      if (elapsed >= next * 600 && next < targets.length) {
        const [wx, wy] = targets[next++];
        const z = 0.6;
        t.flyTo(W / 2 - wx * z, H / 2 - wy * z, z);
      }
    });
  }
  if (press) pointer('pointerup', press.target, press.last.x, press.last.y);
  observer.disconnect();
  await frame();
  const draws = t.takeDrawLog();
  const cameras = t.takeLayerCameras();
  t.recordLayerCameras(false);
  return {
    ...frameFigures(intervals, work),
    ...layersApart(cameras),
    over50: intervals.filter((v) => v > 50).length,
    maxLive,
    maxNew,
    drawP95: round(pct(draws, 0.95)),
    drawMean: round(draws.reduce((a, b) => a + b, 0) / Math.max(1, draws.length)),
    maxUpdates,
    selected: scenario === 'box' ? t.board().selected.length : press ? press.count : 0,
  };

  function pointer(type, target, x, y) {
    const init = {
      bubbles: true,
      cancelable: true,
      composed: true,
      pointerId: 7,
      pointerType: 'mouse',
      isPrimary: true,
    };
    target.dispatchEvent(
      new PointerEvent(type, { ...init, button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: x, clientY: y }),
    );
  }

  /** Presses on the live card nearest the centre (selecting a block of 500 around it first) or on empty board. */
  function startPress(kind) {
    if (kind === 'box') {
      const target = document.querySelector('.vellora-canvas');
      pointer('pointerdown', target, 100, 100);
      return { target, from: { x: 100, y: 100 }, last: { x: 100, y: 100 }, count: 0 };
    }
    let best = null;
    for (const el of document.querySelectorAll('[data-card]')) {
      const r = el.getBoundingClientRect();
      const d = Math.hypot(r.left + r.width / 2 - W / 2, r.top + r.height / 2 - H / 2);
      if (!best || d < best.d) best = { el, r, d };
    }
    let count = 1;
    if (kind === 'drag500') {
      const ids = t.cardIds();
      const i = ids.indexOf(best.el.getAttribute('data-card'));
      const col = i % box.columns;
      const row = Math.floor(i / box.columns);
      const block = [];
      for (let r = Math.max(0, row - 9); r < Math.max(0, row - 9) + 20; r++)
        for (let c = Math.max(0, col - 12); c < Math.max(0, col - 12) + 25; c++) block.push(ids[r * box.columns + c]);
      t.select(block.filter(Boolean));
      count = block.length;
    }
    const from = { x: best.r.left + best.r.width / 2, y: best.r.top + 20 };
    pointer('pointerdown', best.el, from.x, from.y);
    return { target: best.el, from, last: from, count };
  }
}

/**
 * Of the board's frames, how many showed layers on different cameras: each frame's record names the camera the
 * world layer (live cards, links, section frames), the dot grid and the drawing surface last drew with.
 */
function layersApart(cameras) {
  const key = (c) => `${c.x},${c.y},${c.zoom}`;
  const apart = cameras.filter((layers) => new Set(Object.values(layers).map(key)).size > 1).length;
  return { boardFrames: cameras.length, apart };
}

/** The q-quantile of a list of times (0 for none). */
function pct(list, q) {
  if (list.length === 0) return 0;
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

function round(v) {
  return Math.round(v * 100) / 100;
}

/** The interval percentiles and the p95 work of a run of frames. */
function frameFigures(intervals, work) {
  return {
    frames: intervals.length,
    p50: round(pct(intervals, 0.5)),
    p95: round(pct(intervals, 0.95)),
    p99: round(pct(intervals, 0.99)),
    workP95: round(pct(work, 0.95)),
  };
}

/**
 * Runs step(progress, elapsed) in each animation frame for durationMs and answers the frame intervals and the
 * work of each frame: from the frame's first callback to the first task after its rendering. The first callback
 * is a mark asked for before the step, so the frame callbacks the step asks for (the board's paint among them)
 * run after it and count.
 */
function timeFrames(durationMs, step, perFrame = () => {}) {
  const intervals = [];
  const work = [];
  const channel = new MessageChannel();
  let pendingStart = null;
  let marked = null;
  const mark = () => (marked = performance.now());
  channel.port1.onmessage = () => {
    if (pendingStart !== null) work.push(performance.now() - pendingStart);
    pendingStart = null;
  };
  return new Promise((done) => {
    let first = null;
    let last = null;
    const tick = (ts) => {
      const began = marked ?? performance.now();
      marked = null;
      if (first === null) first = ts;
      if (last !== null) intervals.push(ts - last);
      last = ts;
      perFrame();
      const elapsed = ts - first;
      if (elapsed >= durationMs) {
        channel.port1.close();
        return done({ intervals, work });
      }
      requestAnimationFrame(mark);
      step(elapsed / durationMs, elapsed);
      pendingStart = began;
      channel.port2.postMessage(0);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

/**
 * What the web view does with no app at all: the document is replaced by a bare page (so run this last), then
 * for two seconds each frame does nothing, redraws a full-window canvas with 300 rectangles, moves a
 * full-window layer with a CSS transform, or pans a full-window canvas as the board does: its picture copied,
 * moved by a few pixels, into a second canvas that is then shown, with only the two uncovered strips drawn.
 */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
async function runBarePage(kind) {
  if (!document.querySelector('[data-bare-page]')) {
    document.documentElement.replaceChildren(document.createElement('head'), document.createElement('body'));
    document.body.setAttribute('data-bare-page', '');
    document.body.style.cssText = 'margin:0;overflow:hidden;background:#f4f1ea';
  }
  document.body.replaceChildren();
  const W = window.innerWidth;
  const H = window.innerHeight;
  const dpr = window.devicePixelRatio;
  let step = () => {};
  const addCanvas = () => {
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(W * dpr);
    canvas.height = Math.round(H * dpr);
    canvas.style.cssText = `position:absolute;left:0;top:0;width:${W}px;height:${H}px`;
    document.body.append(canvas);
    const ctx = canvas.getContext('2d');
    ctx.scale(dpr, dpr);
    return { canvas, ctx };
  };
  /** The background and the boxes of a grid 66 × 53 px shifted by `ox`, within the rectangle x, y, w, h. */
  const drawBoxes = (ctx, ox, x, y, w, h) => {
    ctx.fillStyle = '#f4f1ea';
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = '#fffdf8';
    for (let i = 0; i < 300; i++) {
      const bx = ((i % 20) * 66 + ox) % W;
      const by = Math.floor(i / 20) * 53;
      if (bx < x + w && bx + 48 > x && by < y + h && by + 32 > y) ctx.fillRect(bx, by, 48, 32);
    }
  };
  if (kind === 'canvas') {
    const { ctx } = addCanvas();
    step = (p) => drawBoxes(ctx, p * 400, 0, 0, W, H);
  } else if (kind === 'scroll') {
    const pair = [addCanvas(), addCanvas()];
    drawBoxes(pair[0].ctx, 0, 0, 0, W, H);
    pair[1].canvas.style.visibility = 'hidden';
    let shown = 0;
    let frameNo = 0;
    step = () => {
      // 6 device pixels right and 3 down a frame, turning back every second.
      const back = Math.floor(frameNo++ / 60) % 2 === 1 ? -1 : 1;
      const dx = 6 * back;
      const dy = 3 * back;
      const from = pair[shown];
      const to = pair[1 - shown];
      const { ctx } = to;
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.beginPath();
      ctx.rect(Math.max(0, dx), Math.max(0, dy), to.canvas.width - Math.abs(dx), to.canvas.height - Math.abs(dy));
      ctx.clip();
      ctx.globalCompositeOperation = 'copy';
      ctx.drawImage(from.canvas, dx, dy);
      ctx.restore();
      const sx = dx / dpr;
      const sy = dy / dpr;
      drawBoxes(ctx, 0, sx > 0 ? 0 : W + sx, 0, Math.abs(sx), H);
      drawBoxes(ctx, 0, 0, sy > 0 ? 0 : H + sy, W, Math.abs(sy));
      to.canvas.style.visibility = '';
      from.canvas.style.visibility = 'hidden';
      shown = 1 - shown;
    };
  } else if (kind === 'transform') {
    const layer = document.createElement('div');
    layer.style.cssText = `position:absolute;left:0;top:0;width:${W}px;height:${H}px;background:#f4f1ea`;
    for (let i = 0; i < 300; i++) {
      const card = document.createElement('div');
      card.style.cssText = `position:absolute;left:${(i % 20) * 66}px;top:${Math.floor(i / 20) * 53}px;width:48px;height:32px;background:#fffdf8`;
      layer.append(card);
    }
    document.body.append(layer);
    step = (p) => (layer.style.transform = `translate(${Math.round(Math.sin(p * Math.PI * 4) * 200)}px, 0)`);
  }
  await timeFrames(300, () => {});
  const { intervals, work } = await timeFrames(2000, step);
  return frameFigures(intervals, work);
}

/**
 * A free spot of the board for a real wheel: over the board, on no live card and no control, near the centre.
 * Answers window coordinates, or null.
 */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
function wheelSpot() {
  const W = window.innerWidth;
  const H = window.innerHeight;
  const board = document.querySelector('.vellora-canvas');
  let best = null;
  for (let y = 40; y < H - 40; y += 20) {
    for (let x = 40; x < W - 40; x += 20) {
      const hit = document.elementFromPoint(x, y);
      if (!hit || !board?.contains(hit) || hit.closest('[data-card]')) continue;
      const d = Math.hypot(x - W / 2, y - H / 2);
      if (!best || d < best.d) best = { x, y, d };
    }
  }
  return best && { x: best.x, y: best.y };
}

/** The live cards as they are now and the camera they are seen with, to show the same on the bare page. */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
function liveCardsView() {
  const world = document.querySelector('.vellora-world');
  return { html: world ? world.innerHTML : '', camera: window.__tavikTest.camera() };
}

/**
 * Starts recording display frames for `ms` (and, on the board, the camera each layer drew with); the record is
 * read with takeFrameRecord. Real wheel input comes from outside meanwhile.
 */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
function startFrameRecord(ms) {
  const t = document.querySelector('[data-bare-page]') ? null : window.__tavikTest;
  t?.recordLayerCameras(true);
  // Read every frame: the whole board's reading would copy every placement and link each time.
  const zoomNow = () => (t ? t.camera().zoom : (window.__bareZoom?.() ?? 1));
  const from = zoomNow();
  const wheels = [];
  const heard = (e) => wheels.push(`${e.deltaMode}:${Math.round(e.deltaY)}`);
  window.addEventListener('wheel', heard, { capture: true, passive: true });
  window.__frameRecord = new Promise((done) => {
    const stamps = [];
    let most = from;
    let least = from;
    const tick = (ts) => {
      stamps.push(ts);
      most = Math.max(most, zoomNow());
      least = Math.min(least, zoomNow());
      if (ts - stamps[0] < ms) return requestAnimationFrame(tick);
      window.removeEventListener('wheel', heard, { capture: true });
      done({ stamps, from, most, least, to: zoomNow(), wheels });
    };
    requestAnimationFrame(tick);
  });
  return null;
}

/** The frame intervals recorded since startFrameRecord, the zooms passed and the layers' cameras. */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
async function takeFrameRecord() {
  const { stamps, from, most, least, to, wheels } = await window.__frameRecord;
  const t = document.querySelector('[data-bare-page]') ? null : window.__tavikTest;
  const cameras = t ? t.takeLayerCameras() : [];
  t?.recordLayerCameras(false);
  return {
    intervals: stamps.slice(1).map((s, i) => s - stamps[i]),
    zoomFrom: from,
    zoomMost: most,
    zoomLeast: least,
    zoomTo: to,
    wheels: wheels.length,
    deltas: [...new Set(wheels)],
    ...layersApart(cameras),
  };
}

/**
 * The bare page of a wheel zoom: the same window, a full-window canvas redrawn each frame and a layer of the
 * given live cards (the app's style sheets stay) seen with the board's camera and scaled by a transform about
 * the pointer, chasing the zoom the wheel asks for as the board's smooth zoom does.
 */
// eslint-disable-next-line @typescript-eslint/no-unused-vars
function setUpBareWheel({ html, camera }) {
  const W = window.innerWidth;
  const H = window.innerHeight;
  const dpr = window.devicePixelRatio;
  document.body.replaceChildren();
  document.body.setAttribute('data-bare-page', '');
  document.body.style.cssText = 'margin:0;overflow:hidden;background:#f4f1ea';
  const canvas = document.createElement('canvas');
  canvas.width = Math.round(W * dpr);
  canvas.height = Math.round(H * dpr);
  canvas.style.cssText = `position:absolute;left:0;top:0;width:${W}px;height:${H}px`;
  const layer = document.createElement('div');
  layer.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;transform-origin:0 0';
  layer.innerHTML = html;
  document.body.append(canvas, layer);
  const ctx = canvas.getContext('2d');
  let zoom = camera.zoom;
  let target = camera.zoom;
  let x = camera.x;
  let y = camera.y;
  const left = -camera.x / camera.zoom;
  const top = -camera.y / camera.zoom;
  let anchor = { x: W / 2, y: H / 2 };
  let last = null;
  window.__bareZoom = () => zoom;
  const draw = (ts) => {
    const dt = last === null ? 16 : Math.min(64, Math.max(1, ts - last));
    last = ts;
    const ratio = target / zoom;
    if (Math.abs(Math.log(ratio)) > 0.002) {
      const f = ratio ** (1 - Math.exp(-dt / 50));
      x = anchor.x - (anchor.x - x) * f;
      y = anchor.y - (anchor.y - y) * f;
      zoom *= f;
    }
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    ctx.fillStyle = '#f4f1ea';
    ctx.fillRect(0, 0, W, H);
    ctx.fillStyle = '#fffdf8';
    // The rectangles stand where the window showed at the start.
    for (let i = 0; i < 300; i++)
      ctx.fillRect(x + (left + (i % 20) * 66) * zoom, y + (top + Math.floor(i / 20) * 53) * zoom, 48 * zoom, 32 * zoom);
    layer.style.transform = `translate(${x}px, ${y}px) scale(${zoom})`;
    requestAnimationFrame(draw);
  };
  window.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      anchor = { x: e.clientX, y: e.clientY };
      const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? H : 1;
      target *= Math.exp(-e.deltaY * unit * 0.0015);
    },
    { passive: false },
  );
  requestAnimationFrame(draw);
}
