// Component tests wait for what the page shows with the testing library, whose deadline (1 s by default)
// only catches a hang; on a busy machine a worker can stall longer than that between two steps.
export {};

if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/react');
  configure({ asyncUtilTimeout: 10_000 });
}
