// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useUiStore } from '../../app/ui';
import { jumpToCard } from '../../canvas/cameraFlights';
import { answerQuestionOnCard, startQuestionLinkDraft, useCardStore } from '../../store';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { jumpToReferencedCard } from './jumpToReferencedCard';
import { openExternal } from './links';
import { MarkdownView } from './MarkdownView';
import { QaHead } from './QaHead';
import { TableView } from './TableView';
import { itemAt } from '../../lib/items';

vi.mock('../../canvas/cameraFlights', () => ({ jumpToCard: vi.fn() }));
vi.mock('../../store', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../store')>()),
  startQuestionLinkDraft: vi.fn(),
  answerQuestionOnCard: vi.fn(),
}));
vi.mock('./links', async (importOriginal) => ({
  ...(await importOriginal<typeof import('./links')>()),
  openExternal: vi.fn(async () => {}),
}));

beforeEach(() => {
  resetStores();
  useUiStore.setState({ fullscreenCardId: null });
  vi.mocked(jumpToCard).mockClear();
  vi.mocked(openExternal).mockClear();
  vi.mocked(startQuestionLinkDraft).mockClear();
  vi.mocked(answerQuestionOnCard).mockClear();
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

  it('jump without reaching the card underneath', () => {
    useCardStore.getState().hydrate([makeCard('target1', 'x')], [makePlacement('target1')]);
    const onCardClick = vi.fn();
    const { container } = render(
      <div onClick={onCardClick}>
        <MarkdownView md="[[target1]]" />
      </div>,
    );
    fireEvent.click(container.querySelector('.vellora-card-ref')!);
    expect(jumpToCard).toHaveBeenCalledWith('target1', false);
    expect(onCardClick).not.toHaveBeenCalled();
  });
});

describe('jumpToReferencedCard', () => {
  it.each([
    ['missing card', 'nothere', null, false, null],
    ['card only in the library', 'library', null, false, null],
    ['placed card', 'placed1', null, true, 'placed1'],
    ['full-screen view switches even to a library card', 'library', 'placed1', true, null],
  ])('%s', (_name, id, fullscreen, result, flownTo) => {
    useCardStore.getState().hydrate([makeCard('placed1'), makeCard('library')], [makePlacement('placed1')]);
    useUiStore.setState({ fullscreenCardId: fullscreen });
    expect(jumpToReferencedCard(id)).toBe(result);
    expect(vi.mocked(jumpToCard).mock.calls).toEqual(flownTo ? [[flownTo, false]] : []);
    if (fullscreen) expect(useUiStore.getState().fullscreenCardId).toBe(id);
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

describe('question answer handles', () => {
  it('sit on unindented questions of the set only and answer the question they number', () => {
    const md = '- [?] a\n  - [?] sub\n<details open>\n<summary>s</summary>\n\n- [?] in a toggle\n\n</details>\n- [?] b';
    const onCardPointerDown = vi.fn();
    const { container } = render(
      <div onPointerDown={onCardPointerDown}>
        <MarkdownView md={md} />
      </div>,
    );
    const handles = [...container.querySelectorAll('.vellora-question-link')];
    expect(handles.map((h) => h.closest('.vellora-question')?.textContent)).toEqual(['a', 'b']);
    const second = itemAt(handles, 1);
    expect(second.getAttribute('title')).toBe('拖到一張卡上,把它當作這題的答案');

    fireEvent.pointerDown(second, { button: 2 });
    expect(startQuestionLinkDraft).not.toHaveBeenCalled();
    fireEvent.pointerDown(second, { button: 0 });
    expect(onCardPointerDown).toHaveBeenCalledTimes(1);
    const [from, onDrop] = itemAt(vi.mocked(startQuestionLinkDraft).mock.calls, 0);
    expect(from).toBe(second);
    onDrop('answer1', 'card001');
    expect(vi.mocked(answerQuestionOnCard).mock.calls).toEqual([['card001', 2, 'answer1']]);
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
