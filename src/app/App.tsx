import { isDesktopHost } from '../platform';

/** The page root; the board and its panels mount here once the start-up has run. */
export function App() {
  return (
    <div id="vellora-canvas-root">
      <div>Tavik</div>
      {!isDesktopHost() && <div>瀏覽器版:資料只存在記憶體中</div>}
    </div>
  );
}
