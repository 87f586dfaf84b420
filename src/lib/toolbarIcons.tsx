// The toolbar's icon family: 16 px, stroke 1.8.
import { lineIcon } from './svgIcon';

export type { IconProps } from './svgIcon';

const toolbarIcon = (name: string, drawing: React.ReactNode) => lineIcon(name, 16, 1.8, drawing);

export const IconSidebar = toolbarIcon(
  'IconSidebar',
  <>
    <rect x="3" y="4" width="18" height="16" rx="3" />
    <path d="M9 4v16" />
  </>,
);

export const IconPlus = toolbarIcon('IconPlus', <path d="M12 5v14M5 12h14" />);

export const IconMinus = toolbarIcon('IconMinus', <path d="M5 12h14" />);

export const IconTimeMachine = toolbarIcon(
  'IconTimeMachine',
  <>
    <path d="M3.5 12a8.5 8.5 0 1 0 2.5-6" />
    <path d="M3 4v4h4" />
    <path d="M12 7.5V12l3 2" />
  </>,
);

export const IconDoc = toolbarIcon(
  'IconDoc',
  <>
    <rect x="5" y="3" width="14" height="18" rx="3" />
    <path d="M9 9h6M9 13h6" />
  </>,
);

export const IconFolder = toolbarIcon(
  'IconFolder',
  <path d="M3 7.5A2.5 2.5 0 0 1 5.5 5H9l2 2.5h7.5A2.5 2.5 0 0 1 21 10v6.5a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 16.5z" />,
);

export const IconKeyboard = toolbarIcon(
  'IconKeyboard',
  <>
    <rect x="2.5" y="6" width="19" height="12" rx="2.5" />
    <path d="M6.5 10h.01M10 10h.01M14 10h.01M17.5 10h.01M8 14h8" />
  </>,
);

export const IconBook = toolbarIcon(
  'IconBook',
  <>
    <path d="M4 5.5A2.5 2.5 0 0 1 6.5 3H20v15H6.5A2.5 2.5 0 0 0 4 20.5z" />
    <path d="M4 20.5A2.5 2.5 0 0 0 6.5 23H20v-5" />
  </>,
);

export const IconMic = toolbarIcon(
  'IconMic',
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6" />
  </>,
);

export const IconAppearance = toolbarIcon(
  'IconAppearance',
  <>
    <circle cx="12" cy="12" r="8.5" />
    <path d="M12 3.5a8.5 8.5 0 0 1 0 17z" fill="currentColor" />
  </>,
);
