// Cards whose painted and live looks the browser and desktop tests compare.

export interface CardLook {
  readonly name: string;
  readonly card: {
    readonly id: string;
    readonly md: string;
    readonly metadata: Record<string, unknown>;
    readonly createdAt: number;
    readonly updatedAt: number;
  };
  readonly placement: { cardId: string; x: number; y: number; width: number; height: number };
}

/** Share of drawn pixels allowed no match within one pixel: glyph edges the two text engines place apart. */
export const PIXEL_TOLERANCE = 0.08;

function look(
  name: string,
  md: string,
  width: number,
  height: number,
  metadata: Record<string, unknown> = {},
): CardLook {
  const id = `look-${name}`;
  return {
    name,
    card: { id, md, metadata, createdAt: 1, updatedAt: 1 },
    placement: { cardId: id, x: 0, y: 0, width, height },
  };
}

export const SPLIT_CARD = look(
  'split',
  [
    '# 閱讀筆記',
    '',
    '這一段是筆記,寫下讀到的重點。',
    '',
    '- [?] 作者的主要論點是什麼?',
    '- [?] 這和上一本書有什麼不同?',
    '',
    '<details data-tavik="source" open>',
    '<summary>原文</summary>',
    '',
    '原文的第一段,放在來源區裡。',
    '',
    'Second paragraph of the source.',
    '</details>',
  ].join('\n'),
  480,
  560,
  { sourcePaneH: 200 },
);

export const CARD_LOOKS: readonly CardLook[] = [
  look(
    'plain',
    [
      '卡片盒的第一張卡,寫一些中文與 English words。',
      '',
      '## 小標題',
      '',
      '- 第一點',
      '- 第二點 **粗體**',
      '',
      '> 引用一句話',
    ].join('\n'),
    480,
    480,
  ),
  SPLIT_CARD,
  look(
    'table',
    ['表格前的一段。', '', '| 名稱 | 數量 |', '| --- | --- |', '| 蘋果 | 3 |', '| 香蕉 | 12 |'].join('\n'),
    480,
    320,
  ),
];
