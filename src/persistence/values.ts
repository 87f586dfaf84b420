// Small helpers for values of unknown shape: parsed JSON and caught errors.

export function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The error's message, or the thrown value as text (the host rejects with plain strings). */
export function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
