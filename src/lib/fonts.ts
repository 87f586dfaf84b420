// The font lists of the style tokens --ko-font and --ko-font-mono, for text drawn outside the style sheet (the
// painted board, exported pictures): it measures and looks as the live card's does.
export const FONT_FAMILY = "'Noto Sans CJK TC', 'Noto Sans TC', sans-serif";
export const MONO_FAMILY = "'Noto Sans Mono CJK TC', monospace";
