import { BrandLockup } from './brand/Brand';
import { AppDialogs } from './ui';
import { AppStart, ROOT_ELEMENT_ID } from './startup';

/** The page root: loading or failure screen until the start-up has run, then the board and its overlays. */
export function App() {
  return (
    <AppStart brand={<BrandLockup size={44} />}>
      <div id={ROOT_ELEMENT_ID}>
        <AppDialogs />
      </div>
    </AppStart>
  );
}
