/** The test build of the desktop host registers this message handler; the released program has none. */
export function isTestBuildOfHost(): boolean {
  const handlers = (globalThis as { webkit?: { messageHandlers?: Record<string, unknown> } }).webkit?.messageHandlers;
  return handlers?.tavikTestHook !== undefined;
}
