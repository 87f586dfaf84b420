/** A curve ending in an arrowhead: links and card references. */
export function IconConnection({ size = 14 }: { size?: number }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      <path d="M4 19c0-8 6-14 14-14" />
      <path d="M13 4h5v5" />
    </svg>
  );
}
