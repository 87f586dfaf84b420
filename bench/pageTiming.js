// Runs inside the page before a benchmark's driver: times an input from the event to the frame being
// ready to paint, as the panels and the search bar measure their keystrokes.
/* global window, document, requestAnimationFrame, HTMLInputElement */
window.benchTiming = (() => {
  const paint = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  // From the input to the frame being ready to paint: the render, style and layout it causes. The wait
  // for the display's next refresh is left out, as it is the same for any input.
  async function timed(act) {
    const t0 = performance.now();
    act();
    // React renders a discrete input's update in a microtask queued during the event.
    await Promise.resolve();
    await Promise.resolve();
    void document.body.offsetHeight;
    const t1 = performance.now();
    await paint();
    return t1 - t0;
  }
  const typeInto = (input, value) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const stats = (xs, digits = 1) => {
    const s = [...xs].sort((a, b) => a - b);
    const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
    return { median: +at(0.5).toFixed(digits), p95: +at(0.95).toFixed(digits) };
  };
  return { paint, timed, typeInto, stats };
})();
