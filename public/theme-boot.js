// Runs before the page is parsed any further, so its first frame is already in the chosen theme.
// The same rule as the theme store's, which applies the theme again once the page's module runs.
/* global document, matchMedia */
(function () {
  var pref = null;
  try {
    pref = localStorage.getItem('vellora.theme');
  } catch {
    // Unreadable storage means "system".
  }
  var systemDark = typeof matchMedia === 'function' && matchMedia('(prefers-color-scheme: dark)').matches;
  var resolved = pref === 'light' || pref === 'dark' ? pref : systemDark ? 'dark' : 'light';
  document.documentElement.setAttribute('data-theme', resolved);
})();
