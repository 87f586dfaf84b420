// The Chinese names of the card and section colours, shown where a swatch is pointed at.
const NAMES: Readonly<Record<string, string>> = {
  '#8b5a71': '梅紫',
  '#c0665c': '磚紅',
  '#c99a4b': '芥黃',
  '#6f9066': '苔綠',
  '#5f84a3': '霧藍',
  '#7f6ea6': '藤紫',
  '#4a4a55': '石墨灰',
  '#3aa6ff': '天藍',
  '#f5a623': '橘黃',
  '#e25563': '珊瑚紅',
  '#5b5b6b': '鐵灰',
};

/** The colour's name; null is no colour. */
export function colorName(color: string | null): string {
  if (color === null) return '無色';
  return NAMES[color.toLowerCase()] ?? '自訂顏色';
}
