// Checks every style sheet of the page, including ones added later: colours only in the token file,
// no variable used without a definition, every class named with the program's prefix, no rule that makes inline
// style writes restyle a subtree.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { FONT_FAMILY, MONO_FAMILY } from '../lib';

const SRC = join(import.meta.dirname, '..');
const TOKEN_FILE = 'styles/tokens.css';

/** Short generic part names and state classes that may stand without the prefix. */
const GENERIC_CLASSES = new Set([
  'label',
  'hint',
  'desc',
  'keys',
  'plus',
  'badge',
  'shortcut',
  'icon',
  'warn',
  // The search bar's badge states and the parts of a result row.
  'loading',
  'progress',
  'error',
  'ready',
  'luhmann',
  'preview',
  'score',
  // The drop line of a dragged block in the card editor.
  'drop-before',
  'drop-after',
]);
const SYSTEM_COLOURS =
  'canvas canvastext linktext visitedtext activetext buttonface buttontext buttonborder field fieldtext highlight highlighttext selecteditem selecteditemtext mark marktext graytext accentcolor accentcolortext';
const NAMED_COLOURS = new Set(
  (
    'aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue blueviolet brown burlywood ' +
    'cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue darkcyan darkgoldenrod darkgray ' +
    'darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid darkred darksalmon darkseagreen ' +
    'darkslateblue darkslategray darkslategrey darkturquoise darkviolet deeppink deepskyblue dimgray dimgrey dodgerblue ' +
    'firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite gold goldenrod gray green greenyellow grey honeydew ' +
    'hotpink indianred indigo ivory khaki lavender lavenderblush lawngreen lemonchiffon lightblue lightcoral lightcyan ' +
    'lightgoldenrodyellow lightgray lightgreen lightgrey lightpink lightsalmon lightseagreen lightskyblue lightslategray ' +
    'lightslategrey lightsteelblue lightyellow lime limegreen linen magenta maroon mediumaquamarine mediumblue ' +
    'mediumorchid mediumpurple mediumseagreen mediumslateblue mediumspringgreen mediumturquoise mediumvioletred ' +
    'midnightblue mintcream mistyrose moccasin navajowhite navy oldlace olive olivedrab orange orangered orchid ' +
    'palegoldenrod palegreen paleturquoise palevioletred papayawhip peachpuff peru pink plum powderblue purple ' +
    'rebeccapurple red rosybrown royalblue saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue ' +
    'slateblue slategray slategrey snow springgreen steelblue tan teal thistle tomato turquoise violet wheat white ' +
    'whitesmoke yellow yellowgreen'
  ).split(' '),
);

interface Declaration {
  file: string;
  property: string;
  value: string;
}

interface Sheet {
  file: string;
  selectors: string[];
  declarations: Declaration[];
}

function filesUnder(ext: RegExp): string[] {
  return (readdirSync(SRC, { recursive: true }) as string[])
    .filter((name) => ext.test(name))
    .map((name) => relative(SRC, join(SRC, name)));
}

/** Selectors (and at-rule preludes) and declarations of one sheet; enough of CSS for these checks. */
function parseSheet(file: string, text: string): Sheet {
  const sheet: Sheet = { file, selectors: [], declarations: [] };
  const source = text.replace(/\/\*[\s\S]*?\*\//g, '');
  let chunk = '';
  const takeDeclarations = () => {
    for (const part of chunk.split(';')) {
      const colon = part.indexOf(':');
      if (colon > 0)
        sheet.declarations.push({ file, property: part.slice(0, colon).trim(), value: part.slice(colon + 1).trim() });
    }
    chunk = '';
  };
  for (const char of source) {
    if (char === '{') {
      // Declarations may precede a nested rule; the prelude is what follows the last semicolon.
      const cut = chunk.lastIndexOf(';');
      const prelude = chunk.slice(cut + 1).trim();
      chunk = chunk.slice(0, cut + 1);
      takeDeclarations();
      sheet.selectors.push(prelude);
    } else if (char === '}') {
      takeDeclarations();
    } else {
      chunk += char;
    }
  }
  return sheet;
}

const sheets = filesUnder(/\.css$/).map((file) => parseSheet(file, readFileSync(join(SRC, file), 'utf8')));
const scripts = filesUnder(/\.tsx?$/).filter((file) => !/\.test\.tsx?$/.test(file));

/** Colour literals in a value: hexadecimal, functional forms and named colours (outside strings and urls). */
function colourLiterals(value: string): string[] {
  const bare = value.replace(/url\([^)]*\)/g, '').replace(/(['"])[^'"]*\1/g, '');
  const found = bare.match(/#[0-9a-f]{3,8}\b|\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\(/gi) ?? [];
  const words = bare.toLowerCase().match(/[a-z-]+/g) ?? [];
  return [...found, ...words.filter((word) => NAMED_COLOURS.has(word))];
}

function classNames(selector: string): string[] {
  const bare = selector.replace(/\[[^\]]*\]/g, '').replace(/(['"])[^'"]*\1/g, '');
  return [...bare.matchAll(/\.([_a-zA-Z-][\w-]*)/g)].map((m) => m[1]!);
}

/**
 * Whether a selector tests the inline style attribute of an element with another element further right. The
 * world layer's inline transform changes on every camera step, and such a rule makes each of those writes
 * restyle every matching element of every live card.
 */
function styleAttributeAbove(selector: string): boolean {
  let depth = 0;
  let compounds: string[] = [''];
  const leftOfLast = () => compounds.filter(Boolean).slice(0, -1);
  for (const char of `${selector},`) {
    if (char === '(' || char === '[') depth++;
    if (char === ')' || char === ']') depth--;
    if (depth > 0 || !/[\s>+~,]/.test(char)) compounds[compounds.length - 1] += char;
    else if (char !== ',') compounds.push('');
    else if (leftOfLast().some((compound) => compound.includes('[style'))) return true;
    else compounds = [''];
  }
  return false;
}

describe('style sheets', () => {
  it('include the token file and the component sheets', () => {
    expect(sheets.map((s) => s.file)).toContain(TOKEN_FILE);
    expect(sheets.length).toBeGreaterThan(1);
  });

  it('write colours only in the token file; elsewhere only tokens and system colour keywords', () => {
    const outside = sheets
      .filter((s) => s.file !== TOKEN_FILE)
      .flatMap((s) => s.declarations)
      .flatMap((d) => colourLiterals(d.value).map((literal) => `${d.file}: ${d.property}: ${d.value} (${literal})`));
    expect(outside).toEqual([]);
    // The system keywords are what the forced-colour rules must use; they are not literals.
    expect(SYSTEM_COLOURS.split(' ').flatMap(colourLiterals)).toEqual([]);
  });

  it('use no variable that no sheet or script defines', () => {
    const defined = new Set(
      sheets.flatMap((s) => s.declarations.map((d) => d.property)).filter((p) => p.startsWith('--')),
    );
    // Variables that scripts set on elements (card colours, measured heights, the accent).
    for (const file of scripts) {
      for (const m of readFileSync(join(SRC, file), 'utf8').matchAll(/['"`](--[\w-]+)['"`]/g)) defined.add(m[1]!);
    }
    const undefinedUses = sheets
      .flatMap((s) => s.declarations)
      .flatMap((d) => [...d.value.matchAll(/var\(\s*(--[\w-]+)/g)].map((m) => [d.file, m[1]!] as const))
      .filter(([, name]) => !defined.has(name))
      .map(([file, name]) => `${file}: ${name}`);
    expect(undefinedUses).toEqual([]);
  });

  it('define the interface tokens in the token file only, and themes change nothing but tokens', () => {
    const misplaced = sheets
      .filter((s) => s.file !== TOKEN_FILE)
      .flatMap((s) => s.declarations)
      .filter((d) => /^--(ko|fs|z)-/.test(d.property))
      .map((d) => `${d.file}: ${d.property}`);
    expect(misplaced).toEqual([]);
    const themedRules = sheets
      .filter((s) => s.file !== TOKEN_FILE)
      .flatMap((s) => s.selectors.filter((sel) => sel.includes('data-theme')).map((sel) => `${s.file}: ${sel}`));
    expect(themedRules).toEqual([]);
  });

  it('name every class with the prefix, a state, or one of the short part names', () => {
    const stray = sheets.flatMap((s) =>
      s.selectors
        .flatMap(classNames)
        .filter((name) => !/^(vellora-|is-|has-)/.test(name) && !GENERIC_CLASSES.has(name))
        .map((name) => `${s.file}: .${name}`),
    );
    expect(stray).toEqual([]);
  });

  it('give the painted board the font lists of the live cards, so both measure text alike', () => {
    const tokens = sheets.find((s) => s.file === TOKEN_FILE)!.declarations;
    const value = (name: string) => tokens.find((d) => d.property === name)?.value.replace(/\s+/g, ' ');
    expect([value('--ko-font'), value('--ko-font-mono')]).toEqual([FONT_FAMILY, MONO_FAMILY]);
  });

  it('never test the style attribute of an element above or before another', () => {
    const found = sheets.flatMap((s) => s.selectors.filter(styleAttributeAbove).map((sel) => `${s.file}: ${sel}`));
    expect(found).toEqual([]);
  });

  it('catches the faults it is there for', () => {
    const bad = parseSheet(
      'x.css',
      `.card { color: #fff; background: rgba(0,0,0,.1); border-color: White; }
       @media (forced-colors: active) { .vellora-x.is-on { color: Highlight; outline: 1px solid var(--nope); } }
       .vellora-y[data-x='a.b'] .inner, .label:hover { width: calc(100% - 2px) }`,
    );
    expect(bad.declarations.flatMap((d) => colourLiterals(d.value))).toEqual(['#fff', 'rgba(', 'white']);
    expect(bad.selectors.flatMap(classNames)).toEqual(['card', 'vellora-x', 'is-on', 'vellora-y', 'inner', 'label']);
    expect(bad.declarations.map((d) => d.property)).toContain('outline');
    expect(
      [
        '.a .q:not([style]) > .mark::after',
        '.a [style] .b',
        '.a [style]+.b',
        '.a .li[style]:not(.x, .y)::before',
        '.a .q:not([style])',
        '.q[style], .b .c',
      ].map(styleAttributeAbove),
    ).toEqual([true, true, true, false, false, false]);
  });
});
