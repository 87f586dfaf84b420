// Path data (24-unit grid) of the marks that live cards show as icons and the painted board draws on its canvas.
export const ICON_PATHS = {
  check: 'M5 12.5l4.5 4.5L19 7.5',
  chevronRight: 'M9 6l6 6-6 6',
  chevronDown: 'M6 9l6 6 6-6',
  backlink: 'M9 14L4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11',
} as const;
