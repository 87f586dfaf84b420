// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { htmlToMd, htmlToMdInSlices } from './htmlToMd';

const CASES: [string, string, string][] = [
  ['headings; h5 is level 3', '<h1>A</h1><h2>B</h2><h5>C</h5>', '# A\n## B\n### C'],
  ['marks', '<p><b>b</b> <em>i</em> <del>s</del> <code>c</code> <mark>m</mark></p>', '**b** *i* ~~s~~ `c` ==m=='],
  [
    'a link whose text is empty uses its address',
    '<a href="https://a.example/"></a>',
    '[https://a.example/](https://a.example/)',
  ],
  ['a link without href leaves its text', '<p><a>just text</a></p>', 'just text'],
  [
    'link label and target cannot break the link',
    '<a href="https://a.example/a b)(c">x] y</a>',
    '[x］ y](https://a.example/a%20b%29%28c)',
  ],
  [
    'nested lists indent two spaces per level',
    '<ul><li>a<ol><li>b</li><li>c</li></ol></li></ul>',
    '- a\n  1. b\n  1. c',
  ],
  ['a quote is one line', '<blockquote>a<br>b</blockquote>', '> a b'],
  ['code keeps its text', '<pre><code>x = 1\n  y\n</code></pre>', '```\nx = 1\n  y\n```'],
  [
    'tables fill short rows and replace vertical lines',
    '<table><tr><th>a|b</th><th>c</th></tr><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>x</td></tr></table>',
    '| a｜b | c |  |\n| --- | --- | --- |\n| 1 | 2 | 3 |\n| x |  |  |',
  ],
  ['text, a paragraph and more text keep their order', '<div>one<p>two</p>three</div>', 'one\ntwo\nthree'],
  ['a br ends a line', '<p>a<br>b</p>', 'a\nb'],
  ['images give their alt text', '<p><img alt="pic" src="data:image/png;base64,AAAA">!</p>', 'pic!'],
  ['scripts and styles give nothing', '<script>alert(1)</script><style>p{}</style><p>ok</p>', 'ok'],
  ['no body', '', ''],
  [
    'tables nested beyond reason are read as text',
    '<table><tr><td>'.repeat(40) + 'core' + '</td></tr></table>'.repeat(40),
    'core',
  ],
];

describe('htmlToMd', () => {
  it.each(CASES)('%s', (_name, html, md) => {
    expect(htmlToMd(html)).toBe(md);
  });

  it('runs no script and loads nothing from the pasted markup', () => {
    const fired: string[] = [];
    (globalThis as { __pasted?: (s: string) => void }).__pasted = (s) => fired.push(s);
    htmlToMd('<img src=x onerror="__pasted(\'img\')"><script>__pasted("script")</script><p>t</p>');
    expect(fired).toEqual([]);
  });
});

describe('htmlToMdInSlices', () => {
  const noPause = () => Promise.resolve();

  it.each(CASES)('%s, as at once', async (_name, html, md) => {
    expect(await htmlToMdInSlices(html, noPause)).toBe(md);
  });
});
