// A 2D drawing context for tests that records every call with its arguments and the state at the time.
// Text measures 0.5 × the font's pixel size per character, with a box of 0.9 and 0.25 of it.

export interface Call {
  readonly name: string;
  readonly args: readonly unknown[];
  readonly fillStyle: unknown;
  readonly strokeStyle: unknown;
  readonly font: string;
  readonly lineWidth: number;
  readonly alpha: number;
  readonly composite: string;
  /** The current transform's scale and translation. */
  readonly transform: readonly [number, number, number];
}

export class RecordingPath {
  readonly ops: { name: string; args: number[] }[] = [];
  moveTo(...args: number[]) {
    this.ops.push({ name: 'moveTo', args });
  }
  lineTo(...args: number[]) {
    this.ops.push({ name: 'lineTo', args });
  }
  bezierCurveTo(...args: number[]) {
    this.ops.push({ name: 'bezierCurveTo', args });
  }
  rect(...args: number[]) {
    this.ops.push({ name: 'rect', args });
  }
  closePath() {
    this.ops.push({ name: 'closePath', args: [] });
  }
}

/** Installs the recording path as the global Path2D for the painting code. */
export function installRecordingPath(): void {
  (globalThis as { Path2D?: unknown }).Path2D = RecordingPath;
}

const pxOf = (font: string) => Number(/(\d+(?:\.\d+)?)px/.exec(font)?.[1] ?? 10);

interface State {
  fillStyle: unknown;
  strokeStyle: unknown;
  font: string;
  lineWidth: number;
  globalAlpha: number;
  scale: number;
  tx: number;
  ty: number;
}

export class RecordingContext {
  calls: Call[] = [];
  fillStyle: unknown = '#000';
  strokeStyle: unknown = '#000';
  font = '10px sans-serif';
  lineWidth = 1;
  globalAlpha = 1;
  globalCompositeOperation = 'source-over';
  textAlign = 'start';
  textBaseline = 'alphabetic';
  lineCap = 'butt';
  letterSpacing = '0px';
  private scaleNow = 1;
  private tx = 0;
  private ty = 0;
  private stack: State[] = [];

  private record(name: string, args: unknown[]) {
    this.calls.push({
      name,
      args,
      fillStyle: this.fillStyle,
      strokeStyle: this.strokeStyle,
      font: this.font,
      lineWidth: this.lineWidth,
      alpha: this.globalAlpha,
      composite: this.globalCompositeOperation,
      transform: [this.scaleNow, this.tx, this.ty],
    });
  }

  /** The recorded calls of one kind. */
  named(name: string): Call[] {
    return this.calls.filter((c) => c.name === name);
  }

  /** Texts filled, in order. */
  texts(): string[] {
    return this.named('fillText').map((c) => String(c.args[0]));
  }

  /** A call's point (args x, y) mapped through its transform to screen pixels. */
  static screen(call: Call, xi = 1, yi = 2): [number, number] {
    const [s, tx, ty] = call.transform;
    return [tx + s * Number(call.args[xi]), ty + s * Number(call.args[yi])];
  }

  measureText(text: string) {
    const px = pxOf(this.font);
    return { width: [...text].length * px * 0.5, fontBoundingBoxAscent: 0.9 * px, fontBoundingBoxDescent: 0.25 * px };
  }
  save() {
    this.stack.push({
      fillStyle: this.fillStyle,
      strokeStyle: this.strokeStyle,
      font: this.font,
      lineWidth: this.lineWidth,
      globalAlpha: this.globalAlpha,
      scale: this.scaleNow,
      tx: this.tx,
      ty: this.ty,
    });
    this.record('save', []);
  }
  restore() {
    const s = this.stack.pop();
    if (s) {
      Object.assign(this, { fillStyle: s.fillStyle, strokeStyle: s.strokeStyle, font: s.font, lineWidth: s.lineWidth });
      this.globalAlpha = s.globalAlpha;
      this.scaleNow = s.scale;
      this.tx = s.tx;
      this.ty = s.ty;
    }
    this.record('restore', []);
  }
  translate(x: number, y: number) {
    this.tx += this.scaleNow * x;
    this.ty += this.scaleNow * y;
    this.record('translate', [x, y]);
  }
  scale(x: number) {
    this.scaleNow *= x;
    this.record('scale', [x]);
  }
  setTransform(...args: number[]) {
    this.scaleNow = args[0] ?? 1;
    this.tx = args[4] ?? 0;
    this.ty = args[5] ?? 0;
    this.record('setTransform', args);
  }
  setLineDash(dash: number[]) {
    this.record('setLineDash', [dash]);
  }
  createLinearGradient(...args: number[]) {
    this.record('createLinearGradient', args);
    return { addColorStop: () => {} };
  }
}

for (const name of [
  'fillRect',
  'strokeRect',
  'clearRect',
  'fillText',
  'beginPath',
  'rect',
  'roundRect',
  'arc',
  'moveTo',
  'lineTo',
  'fill',
  'stroke',
  'clip',
  'drawImage',
]) {
  (RecordingContext.prototype as unknown as Record<string, unknown>)[name] = function (
    this: { record(name: string, args: unknown[]): void },
    ...args: unknown[]
  ) {
    this.record(name, args);
  };
}

export function recordingContext(): RecordingContext & CanvasRenderingContext2D {
  return new RecordingContext() as RecordingContext & CanvasRenderingContext2D;
}
