import { describe, expect, it } from 'vitest';
import { makeCard, resetStores } from '../../store/testFixtures';
import { useCardStore } from '../../store';
import { previewLines } from './previewText';

const labels: Record<string, string> = { 'a1b2c3d4-0000-4000-8000-000000000002': '永久筆記' };
const TARGET = 'a1b2c3d4-0000-4000-8000-000000000009';
const labelOf = (id: string) => labels[id] ?? '未知卡片';

describe('previewLines', () => {
  it.each([
    ['**粗體** 與 *斜體*、`code`、~~刪~~、==螢光==', ['粗體 與 斜體、code、刪、螢光']],
    [
      '參考 [[a1b2c3d4-0000-4000-8000-000000000002]] 與 [[a1b2c3d4-0000-4000-8000-00000000dead]]',
      ['參考 永久筆記 與 未知卡片'],
    ],
    ['[網站](https://example.invalid) 說明', ['網站 說明']],
    ['---\ntags: [x]\ntitle: t\n---\n# 標題\n內文', ['標題', '內文']],
    ['# 標題\n\n---\n\n- [x] 完成\n> 引言', ['標題', '完成', '引言']],
    ['| 名 | 值 |\n| --- | --- |\n| a | 1 |', ['名 值', 'a 1']],
    ['```js\nlet a = 1;\n```', ['let a = 1;']],
    ['  \n\n', []],
  ])('%j reads as %j', (md, lines) => {
    expect(previewLines(md, labelOf)).toEqual(lines);
  });

  it('labels references by the referenced card in the store by default', () => {
    resetStores();
    useCardStore.getState().hydrate([makeCard(TARGET, '# 目標卡'), makeCard('from', `見 [[${TARGET}]]`)], []);
    expect(previewLines(`見 [[${TARGET}]]`)).toEqual(['見 目標卡']);
  });
});
