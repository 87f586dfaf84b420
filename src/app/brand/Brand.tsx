// The brand mark: a wide oval pierced by seven round holes, and the lockup with the product name.

const HOLES: ReadonlyArray<readonly [number, number]> = [
  [16, 16],
  [16, 9.5],
  [16, 22.5],
  [10.2, 12.8],
  [21.8, 12.8],
  [10.2, 19.2],
  [21.8, 19.2],
];

function circle(cx: number, cy: number, r: number): string {
  return `M${cx - r} ${cy}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0Z`;
}

// Slightly uneven radii give the outline its hand-drawn look.
const MARK_PATH =
  'M2.2 16.3C2.0 9.6 8.4 4.1 16.2 4.0C23.9 3.9 30.1 9.3 29.8 15.9C29.6 22.5 23.6 28.1 15.8 28.0C8.1 27.9 2.4 22.8 2.2 16.3Z' +
  HOLES.map(([x, y], i) => circle(x, y, i === 0 ? 2.3 : 2.0 + (i % 3) * 0.1)).join('');

export function BrandMark({ size = 24, className }: { size?: number; className?: string }) {
  return (
    <svg width={size} height={size} viewBox="0 0 32 32" className={className} aria-hidden="true">
      <path d={MARK_PATH} fill="currentColor" fillRule="evenodd" />
    </svg>
  );
}

export function BrandLockup({ size = 48, className }: { size?: number; className?: string }) {
  return (
    <svg
      width={(size * 200) / 80}
      height={size}
      viewBox="0 0 200 80"
      className={className}
      role="img"
      aria-label="Tavik"
    >
      <g transform="translate(8 12) scale(1.75)">
        <path d={MARK_PATH} fill="currentColor" fillRule="evenodd" />
      </g>
      <text
        x={80}
        y={54}
        fontSize={36}
        fontWeight={600}
        letterSpacing={3}
        fill="currentColor"
        fontFamily="'Noto Sans CJK TC', 'Noto Sans TC', 'Microsoft JhengHei', sans-serif"
      >
        Tavik
      </text>
    </svg>
  );
}
