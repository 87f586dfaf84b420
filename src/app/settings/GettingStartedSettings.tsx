import { ILLUSTRATIONS, IconArrowRight } from '../../lib';
import { useThemeStore } from '../../session';

const WHY = [
  {
    light: ILLUSTRATIONS.sinSpace,
    dark: ILLUSTRATIONS.sinSpaceDark,
    title: '記得它在哪',
    text: '所有卡片在同一張白板上有固定位置,像實體桌面,你的眼睛會記得。',
  },
  {
    light: ILLUSTRATIONS.sinSerendipity,
    dark: ILLUSTRATIONS.sinSerendipityDark,
    title: '順手翻到舊卡',
    text: '時光機和附近的卡,讓你在找東西時偶然遇到早就忘了的想法。',
  },
  {
    light: ILLUSTRATIONS.sinLinks,
    dark: ILLUSTRATIONS.sinLinksDark,
    title: '連起意思相近的卡',
    text: '語意搜尋找得到用詞不同、意思相通的卡,跨領域的連結就從這裡來。',
  },
];

const GROUPS: ReadonlyArray<{ title: string; rows: ReadonlyArray<readonly [string, string]> }> = [
  {
    title: '建卡與編輯',
    rows: [
      ['按工具列的「新卡片」', '在畫面中央建一張卡'],
      ['在白板空白處按右鍵', '在你點的位置建卡'],
      ['點一下卡片', '進入編輯,游標會落在你點的字上'],
      ['打字時輸入 # 開頭的字', '自動變成標籤'],
      ['打 / ', '叫出區塊選單(標題、清單、表格…)'],
      ['打 [[ ', '引用另一張卡片'],
      ['按 Esc 或點空白', '退出編輯'],
    ],
  },
  {
    title: '移動與縮放',
    rows: [
      ['滾輪', '縮放,以游標位置為中心'],
      ['中鍵拖曳,或按住空白鍵拖曳', '平移整張白板'],
      ['Ctrl+= / Ctrl+-、Ctrl+0', '放大縮小一步、回到 100%'],
      ['拖卡片工具列', '搬動卡片位置'],
      ['左鍵拖白板空白處', '框選多張卡'],
      ['選取卡片後按方向鍵', '微移,Shift 一次一格點陣'],
      ['沒選取時按方向鍵', '平移白板,Shift 一次三分之一視口'],
      ['按 Ctrl + 方向鍵', '跳到那個方向最近的卡'],
    ],
  },
  {
    title: '連線與整理',
    rows: [
      ['拖卡片工具列的連線鈕到另一張卡', '建立兩張卡的連線'],
      ['框選多張卡後按 Ctrl+G', '把它們框成一個群組'],
      ['選取一段文字,拖左側六點把手到卡外', '把那段剪成一張新卡並自動連線'],
    ],
  },
  {
    title: '搜尋與備份',
    rows: [
      ['Ctrl+K', '搜尋(全文 / 語意)'],
      ['按工具列的「時光機」', '隨機翻出一張很久沒動過的舊卡'],
      ['Ctrl+Z', '復原上一步白板操作'],
      ['設定 → 資料與備份', '把資料夾指到雲端同步資料夾,或匯出備份'],
    ],
  },
];

export function GettingStartedSettings() {
  const dark = useThemeStore((s) => s.resolved === 'dark');
  return (
    <div className="vellora-guide">
      <div className="vellora-guide-why" role="group" aria-label="Tavik想解決的三件事">
        {WHY.map((item) => (
          <figure key={item.title} className="vellora-guide-why-card">
            <img src={dark ? item.dark : item.light} alt="" draggable={false} />
            <figcaption>
              <strong>{item.title}</strong>
              <span>{item.text}</span>
            </figcaption>
          </figure>
        ))}
      </div>
      <p className="vellora-import-hint">下面是最常用的操作。完整快捷鍵在「快捷鍵」分頁。</p>
      {GROUPS.map((group) => (
        <section key={group.title} className="vellora-guide-group">
          <h3>{group.title}</h3>
          {group.rows.map(([todo, get]) => (
            <div key={todo} className="vellora-guide-row">
              <span className="vellora-guide-do">{todo}</span>
              <IconArrowRight className="vellora-guide-arrow" />
              <span className="vellora-guide-get">{get}</span>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}
