import { itemAt } from '../../lib';
import { DEFAULT_CARD_HEIGHT, DEFAULT_CARD_WIDTH, type Card, type Link, type Placement } from '../../store';

export interface WelcomeData {
  cards: Card[];
  placements: Placement[];
  links: Link[];
}

const WELCOME_CARDS: ReadonlyArray<{ x: number; y: number; lines: readonly string[] }> = [
  {
    x: 0,
    y: 0,
    lines: [
      '# 歡迎使用Tavik',
      '- 在白板空白處按右鍵 = 新增一張卡片',
      '- 點一下卡片 = 編輯這張卡片',
      '- Esc 或點白板空白處 = 結束編輯',
      '- 按 `?` = 看完整的快捷鍵表',
    ],
  },
  {
    x: 700,
    y: 0,
    lines: [
      '# 手勢',
      '- 按住滑鼠中鍵拖曳 = 平移白板',
      '- 滾動滑鼠滾輪 = 以游標為中心縮放',
      '- 在白板空白處按住左鍵拖曳 = 框選多張卡片',
      '- 按住左鍵拖曳卡片 = 移動卡片',
    ],
  },
  {
    x: 0,
    y: 400,
    lines: [
      '# 連線與整理',
      '- 把卡片工具列的連線按鈕拖到另一張卡片上 = 建立連線',
      '- 編輯時輸入 `[[` = 引用另一張卡片',
      '- 在內文輸入 `#標籤` = 把它變成卡片的標籤',
      '- 框選卡片後按 Ctrl+G = 把它們組成群組',
    ],
  },
  {
    x: 700,
    y: 400,
    lines: [
      '# 搜尋與儲存',
      '- Ctrl+K = 搜尋卡片(全文或語意)',
      '- Ctrl+Z = 復原任何白板操作',
      '- 每次修改 = 自動存成本機的 Markdown 檔,不用按儲存',
    ],
  },
];

/** Four cards that teach the basics, linked one to the next. */
export function generateWelcomeData(now: number = Date.now()): WelcomeData {
  const cards = WELCOME_CARDS.map(({ lines }) => ({
    id: crypto.randomUUID(),
    md: lines.join('\n'),
    metadata: {},
    createdAt: now,
    updatedAt: now,
  }));
  const placements = WELCOME_CARDS.map(({ x, y }, i) => ({
    cardId: itemAt(cards, i).id,
    x,
    y,
    width: DEFAULT_CARD_WIDTH,
    height: DEFAULT_CARD_HEIGHT,
  }));
  const links: Link[] = cards.slice(1).map((card, i) => ({
    id: crypto.randomUUID(),
    fromId: itemAt(cards, i).id,
    toId: card.id,
    type: 'manual',
    createdAt: now,
  }));
  return { cards, placements, links };
}
