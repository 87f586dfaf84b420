import { AppDialogs } from './ui';
import { AppStart, ROOT_ELEMENT_ID } from './startup';

/** The page root: loading or failure screen until the start-up has run, then the board and its overlays. */
export function App() {
  return (
    <AppStart>
      <div id={ROOT_ELEMENT_ID}>
        <AppDialogs />
      </div>
    </AppStart>
  );
}
