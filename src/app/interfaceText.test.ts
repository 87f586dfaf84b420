// Reads every source file of the page: icons come from the program's own SVG set, never from an emoji or symbol
// character (a fresh Linux desktop may have no font for it), and the interface's words are Chinese.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { colorName } from '../lib';
import { CARD_COLORS } from '../library';
import { SECTION_COLORS } from '../store';

const SRC = join(import.meta.dirname, '..');

function sources(dir: string, pattern: RegExp): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'testing' ? [] : sources(path, pattern);
    return pattern.test(entry.name) && !entry.name.includes('.test.') ? [relative(SRC, path)] : [];
  });
}

const read = (file: string) => readFileSync(join(SRC, file), 'utf8');

/** Emoji, pictographs, arrows, geometric shapes, dingbats and other symbol characters. */
const SYMBOL = /[\p{Extended_Pictographic}\p{So}\p{Sm}«»•]/u;

/** Symbols that stand in text, not as icons: the user's own characters offered for typing, key names of a Mac,
 * the menu path in a sentence ("設定 → 資料與備份"), a count and a size. */
const TEXT_SYMBOLS: readonly (readonly [string, RegExp])[] = [
  ['card/editor/slashItems.ts', /id: 'sym-|label: '表格 3×3'/],
  ['app/hotkeys/shortcutTable.ts', /⌘|常用符號/],
  ['app/toolbar/ToolbarMore.tsx', /isMac \? '⌘'/],
  ['card/editor/BubbleMenu.tsx', /isMac \? '⌘'/],
  ['ai/linkSuggest.ts', /- ⤷ \[\[/],
  ['card/editor/htmlToMd.ts', /'｜'/],
  ['library/MultiSelectToolbar.tsx', /均分\(≥3\)/],
];
const MENU_PATH = /[\p{Script=Han}A-Za-z] → [\p{Script=Han}A-Za-z]/u;

function withoutComments(line: string): string {
  return line.replace(/\/\*.*?\*\//g, '').replace(/(^|\s)\/\/.*$/, '$1');
}

describe('the interface', () => {
  it('draws no icon with an emoji or symbol character', () => {
    const found: string[] = [];
    for (const file of sources(SRC, /\.(tsx?|css)$/)) {
      read(file)
        .split('\n')
        .forEach((raw, index) => {
          const line = withoutComments(raw);
          if (/^\s*\*/.test(raw) || line.includes('data:image/svg+xml')) return;
          const symbols = [...line].filter((c) => c.charCodeAt(0) > 127 && SYMBOL.test(c));
          if (symbols.length === 0) return;
          if (TEXT_SYMBOLS.some(([allowed, pattern]) => allowed === file && pattern.test(line))) return;
          if (symbols.every((c) => c === '→') && MENU_PATH.test(line)) return;
          found.push(`${file}:${index + 1}: ${symbols.join('')}`);
        });
    }
    expect(found).toEqual([]);
  });

  /** Names and key names that stay as they are in Chinese text. */
  const KEPT = new RegExp(
    [
      'Tavik',
      'Lirae',
      'AI',
      'API',
      'Key',
      'Base URL',
      'CLI',
      'codex',
      'claude',
      'Node\\.js',
      'Heptabase',
      'Obsidian',
      '[Mm]arkdown',
      'Ctrl',
      'Shift',
      'Alt',
      'Enter',
      'Esc',
      'Tab',
      'Space',
      'Pinch',
      'PNG',
      'PDF',
      'md',
      'txt',
      'zip',
      'https?://\\S+',
      'sk-\\S*',
      'whisper-1',
      'zh',
    ]
      .map((word) => `(?<![A-Za-z])${word}(?![A-Za-z])`)
      .join('|'),
    'g',
  );
  const ATTRIBUTE = /\b(?:title|aria-label|placeholder|alt)=(?:"([^"]*)"|\{'([^']*)'\})/g;
  const TEXT_NODE = />([^<>{}]+)</g;
  /** What the text-node pattern also finds between type arguments and code. */
  const CODE = /[;=():,]|\breturn\b|^\s*(?:Promise|ReadonlySet|ReadonlyMap|Set|Map|Record)\s*$/;

  it('speaks Chinese in its labels, tooltips and texts', () => {
    const english: string[] = [];
    for (const file of sources(SRC, /\.tsx$/)) {
      const text = read(file);
      const shown = [...text.matchAll(ATTRIBUTE)].map((m) => m[1] ?? m[2] ?? '');
      shown.push(...[...text.matchAll(TEXT_NODE)].map((m) => m[1]!).filter((t) => !CODE.test(t)));
      for (const value of shown) {
        const rest = value.replace(KEPT, '');
        if (/[A-Za-z]{2,}/.test(rest) && !/\p{Script=Han}/u.test(value)) english.push(`${file}: ${value.trim()}`);
      }
    }
    expect(english).toEqual([]);
  });

  it('names every card and section colour in Chinese', () => {
    const names = [...CARD_COLORS, ...SECTION_COLORS].map(colorName);
    expect(names.filter((name) => !/^\p{Script=Han}+$/u.test(name) || name === '自訂顏色')).toEqual([]);
  });
});
