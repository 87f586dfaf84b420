// The illustration pictures, drawn by scripts/illustrations and served with the page.
import emptyBoard from '../assets/illustrations/emptyBoard.webp';
import emptyLinks from '../assets/illustrations/emptyLinks.webp';
import emptyTags from '../assets/illustrations/emptyTags.webp';
import sinLinks from '../assets/illustrations/sinLinks.webp';
import sinLinksDark from '../assets/illustrations/sinLinksDark.webp';
import sinSerendipity from '../assets/illustrations/sinSerendipity.webp';
import sinSerendipityDark from '../assets/illustrations/sinSerendipityDark.webp';
import sinSpace from '../assets/illustrations/sinSpace.webp';
import sinSpaceDark from '../assets/illustrations/sinSpaceDark.webp';
import timeMachine from '../assets/illustrations/timeMachine.webp';

export const ILLUSTRATIONS = {
  emptyBoard,
  timeMachine,
  emptyTags,
  emptyLinks,
  sinSpace,
  sinSerendipity,
  sinLinks,
  sinSpaceDark,
  sinSerendipityDark,
  sinLinksDark,
} as const;
