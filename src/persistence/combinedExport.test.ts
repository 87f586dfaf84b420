import { describe, expect, it } from 'vitest';
import type { Card, Link, Placement, Section } from '../store';
import { buildCombinedUnits, orderCardIdsAsChapters, titleAndBody, type BoardView } from './combinedExport';

const place = (cardId: string, x: number, y: number): Placement => ({ cardId, x, y, width: 200, height: 100 });
const link = (fromId: string, toId: string, kinds: Partial<Link> = {}): Link => ({
  id: `${fromId}-${toId}`,
  fromId,
  toId,
  type: 'manual',
  createdAt: 1,
  ...kinds,
});
const section = (id: string, label: string, x: number, y: number, width = 600, height = 400): Section => ({
  id,
  label,
  x,
  y,
  width,
  height,
  color: '#3aa6ff',
  createdAt: 1,
});
const card = (id: string, md: string): Card => ({ id, md, metadata: {}, createdAt: 1, updatedAt: 1 });

function view(placements: Placement[], links: Link[] = [], sections: Section[] = []): BoardView {
  return { placements: new Map(placements.map((p) => [p.cardId, p])), links, sections };
}

describe('orderCardIdsAsChapters', () => {
  it('orders sections by the links between their cards and puts a lone card where its rank puts it', () => {
    // S1 left, S2 right, the lone card below both; the only link runs from S2 to S1.
    const board = view(
      [place('a1', 50, 50), place('a2', 50, 200), place('b1', 750, 50), place('lone', 0, 900)],
      [link('b1', 'a1')],
      [section('S1', '第一區', 0, 0), section('S2', '', 700, 0)],
    );
    expect(orderCardIdsAsChapters(['lone', 'a2', 'a1', 'b1'], board)).toEqual([
      { sectionId: 'S2', label: '未命名群組', cardIds: ['b1'] },
      { sectionId: 'S1', label: '第一區', cardIds: ['a1', 'a2'] },
      { sectionId: null, label: null, cardIds: ['lone'] },
    ]);
  });

  it('takes the smallest containing section and drops links to a section holding cards only through a smaller one', () => {
    const board = view(
      [place('in', 120, 120), place('out', 2000, 0)],
      [link('out', 'big', { toKind: 'section' })],
      [section('big', '大', 0, 0, 1000, 1000), section('small', '小', 100, 100, 400, 300)],
    );
    expect(orderCardIdsAsChapters(['in', 'out'], board).map((u) => u.sectionId)).toEqual(['small', null]);
  });

  it('without sections gives one unit ordered by links, then position', () => {
    const board = view([place('x', 0, 0), place('y', 300, 0), place('z', 600, 0)], [link('z', 'y')]);
    expect(orderCardIdsAsChapters(['x', 'y', 'z'], board)).toEqual([
      { sectionId: null, label: null, cardIds: ['z', 'y', 'x'] },
    ]);
  });
});

describe('titleAndBody', () => {
  it.each([
    ['\n\n## 標題\n內文\n', '標題', '內文'],
    ['   \n\t', '(空白卡片)', ''],
    ['###\n本文', '(無標題)', '本文'],
    ['#tag 開頭\n', 'tag 開頭', ''],
    ['  # 有縮排', '# 有縮排', ''],
  ])('%j', (md, title, body) => {
    expect(titleAndBody(md)).toEqual({ title, body });
  });
});

describe('buildCombinedUnits', () => {
  const source = '<details>\n<summary>來源</summary>\n\n原文\n</details>';
  const dropSource = (md: string) => md.replace(/\n*<details>[^]*<\/details>/, '');
  const cards = new Map([
    ['a', card('a', `# 甲\n\n內容 [[b]] #標籤\n\n${source}`)],
    ['b', card('b', '乙')],
  ]);

  it('numbers entries across chapters, skipping cards that are gone', () => {
    const units = [
      { sectionId: 's', label: '區一', cardIds: ['a', 'gone'] },
      { sectionId: null, label: null, cardIds: ['b'] },
    ];
    expect(buildCombinedUnits(units, 'md', undefined, cards)).toBe(
      `# 區一\n\n## 1. 甲\n\n內容 [[b]] #標籤\n\n${source}\n\n## 2. 乙`,
    );
    expect(buildCombinedUnits(units, 'txt', dropSource, cards)).toBe('【區一】\n\n1. 甲\n\n內容 [[b]] #標籤\n\n2. 乙');
  });

  it('uses top-level headings when no card lies in a section', () => {
    const units = [{ sectionId: null, label: null, cardIds: ['b', 'a'] }];
    expect(buildCombinedUnits(units, 'md', dropSource, cards)).toBe('# 1. 乙\n\n# 2. 甲\n\n內容 [[b]] #標籤');
  });
});
