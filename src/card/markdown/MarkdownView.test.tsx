// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCardStore } from '../../store';
import { makeCard, resetStores } from '../../store/testFixtures';
import { openExternal } from './links';
import { MarkdownView } from './MarkdownView';
import { QaHead } from './QaHead';
import { TableView } from './TableView';
import { itemAt } from '../../lib';

vi.mock('./links', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./links')>()),
  openExternal: vi.fn(async () => {}),
}));

beforeEach(() => {
  resetStores();
  vi.mocked(openExternal).mockClear();
});
afterEach(cleanup);

describe('reference chips', () => {
  it('label existing, blank and missing cards and follow the text of the target', () => {
    useCardStore.getState().hydrate([makeCard('target1', '\n## Hello\nmore'), makeCard('blank01', '')], []);
    const { container } = render(<MarkdownView md="[[target1]] [[blank01]] [[missing]]" />);
    const chips = [...container.querySelectorAll('.vellora-card-ref-wrap > .vellora-card-ref')];
    expect(chips.map((c) => [c.textContent, c.className, c.getAttribute('title')])).toEqual([
      ['Hello', 'vellora-card-ref', 'Hello'],
      ['空白卡片', 'vellora-card-ref', '空白卡片'],
      ['未知卡片', 'vellora-card-ref is-missing', '找不到卡片 missing'],
    ]);
    act(() => useCardStore.getState().updateMd('target1', '# Renamed'));
    expect(itemAt(chips, 0).textContent).toBe('Renamed');
  });
});

describe('links', () => {
  it('open safe links outside and draw unsafe ones as text', () => {
    const onCardClick = vi.fn();
    const { container } = render(
      <div onClick={onCardClick}>
        <MarkdownView md={'[safe](https://a.b) <http://c.d> [file](file:///etc/passwd) [bare](example.com)'} />
      </div>,
    );
    const links = [...container.querySelectorAll('.vellora-inline-link')];
    expect(links.map((l) => [l.tagName, l.textContent, l.getAttribute('href'), l.getAttribute('title')])).toEqual([
      ['A', 'safe', 'https://a.b', 'https://a.b'],
      ['A', 'http://c.d', 'http://c.d', 'http://c.d'],
      ['SPAN', 'file', null, 'file:///etc/passwd'],
      ['SPAN', 'bare', null, 'example.com'],
    ]);
    fireEvent.click(itemAt(links, 0));
    fireEvent.click(itemAt(links, 2));
    expect(vi.mocked(openExternal).mock.calls).toEqual([['https://a.b']]);
    expect(onCardClick).toHaveBeenCalledTimes(1);
  });
});

describe('tables', () => {
  it('align columns and pad or cut rows to the header', () => {
    const { container } = render(
      <MarkdownView md={'| a | b | c | d |\n|:-:|--:|:--|---|\n| 1 | **2** |\n|1|2|3|4|5'} />,
    );
    const cells = (selector: string) =>
      [...container.querySelectorAll(selector)].map((c) => [c.textContent, (c as HTMLElement).style.textAlign]);
    expect(cells('table.vellora-table th')).toEqual([
      ['a', 'center'],
      ['b', 'right'],
      ['c', 'left'],
      ['d', ''],
    ]);
    expect([...container.querySelectorAll('tbody tr')].map((r) => [...r.children].map((c) => c.textContent))).toEqual([
      ['1', '**2**', '', ''],
      ['1', '2', '3', '4'],
    ]);
  });

  it.each([
    ['header and alignment only', '|a|b|\n|-|-|', 'table', 0],
    ['a single line', '| a | b |', 'pre.vellora-table-fallback', 0],
  ])('%s', (_name, raw, selector, rows) => {
    const { container } = render(<TableView raw={raw} />);
    expect(container.querySelector(selector)).not.toBeNull();
    expect(container.querySelectorAll('tbody tr')).toHaveLength(rows);
  });
});

describe('blocks', () => {
  it('draw lists, numbers, empty lines and folded details', () => {
    const md = [
      '3. one',
      '  1. inner',
      '7. two',
      '',
      '- [x] done',
      '```',
      '',
      '```',
      '<details>',
      '<summary>**S**</summary>',
      'body',
      '</details>',
      '<details open>',
      'open body',
      '</details>',
    ].join('\n');
    const { container } = render(<MarkdownView md={md} />);
    expect([...container.querySelectorAll('.vellora-numbered-marker')].map((m) => m.textContent)).toEqual([
      '1.',
      '1.',
      '2.',
    ]);
    expect((container.querySelectorAll('.vellora-edit-numbered')[1] as HTMLElement).style.marginLeft).toBe('1.4em');
    expect(container.querySelector('p > br')).not.toBeNull();
    expect(container.querySelector('pre > code > br')).not.toBeNull();
    expect(container.querySelector('.vellora-edit-todo.is-checked input')).toHaveProperty('checked', true);
    const toggles = container.querySelectorAll<HTMLDetailsElement>('details.vellora-toggle-view');
    const [folded, open] = [itemAt(toggles, 0), itemAt(toggles, 1)];
    expect([
      folded.open,
      folded.hasAttribute('data-scroll-region'),
      folded.querySelector('summary strong')?.textContent,
    ]).toEqual([false, false, 'S']);
    expect([open.open, open.hasAttribute('data-scroll-region')]).toEqual([true, true]);
  });

  it('split mode draws the title, the notes and the source pane last', () => {
    const md =
      '# Title\n1. a\n<details data-tavik="source">\n<summary>原文</summary>\n\nq\n\n</details>\n- [?] why\n1. b';
    const { container } = render(<MarkdownView md={md} split />);
    const [title, notes, pane] = [
      itemAt(container.children, 0),
      itemAt(container.children, 1),
      itemAt(container.children, 2),
    ];
    expect(title.className).toBe('vellora-split-title');
    expect(title.querySelector('h1')?.textContent).toBe('Title');
    expect([notes.className, notes.hasAttribute('data-scroll-region')]).toEqual(['vellora-split-notes', true]);
    expect(notes.querySelector('.vellora-qa')).not.toBeNull();
    expect(pane.matches('details.vellora-source.vellora-source-view:not([open])')).toBe(true);
    expect(pane.querySelector('.vellora-source-title')?.textContent).toBe('原文');
  });

  it('split mode without a first-level heading leaves the title empty; the question set is the pane', () => {
    const { container } = render(<MarkdownView md={'intro\n- [?] a [[target1]]\n  - [?] sub\n- [?] b'} split />);
    const [title, notes, pane] = [
      itemAt(container.children, 0),
      itemAt(container.children, 1),
      itemAt(container.children, 2),
    ];
    expect(title.childNodes).toHaveLength(0);
    expect(notes.textContent).toBe('intro');
    expect(pane.className).toBe('vellora-qa');
    expect(pane.querySelector('.vellora-qa-count')?.textContent).toBe('1 / 2');
    expect(pane.querySelectorAll('.vellora-question.is-answered')).toHaveLength(1);
    expect(pane.querySelectorAll('.vellora-question-link')).toHaveLength(2);
  });
});

describe('QaHead', () => {
  it.each([
    [2, 3, '2 / 3', '67%'],
    [0, 0, '0 / 0', '0%'],
  ])('%i of %i', (done, total, count, pct) => {
    const { container } = render(<QaHead done={done} total={total} resizing grip title="t" />);
    const head = container.firstElementChild as HTMLElement;
    expect([head.className, head.title]).toEqual(['vellora-qa-head is-resizing', 't']);
    expect(head.querySelector('.vellora-qa-count')?.textContent).toBe(count);
    expect((head.querySelector('.vellora-qa-bar') as HTMLElement).style.getPropertyValue('--qa-pct')).toBe(pct);
    expect(head.querySelector('.vellora-source-grip')).not.toBeNull();
  });
});
