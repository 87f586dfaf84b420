// The card icon family: 14 px, stroke 2; used on cards, in menus and wherever a small glyph is needed.
import { ICON_PATHS } from './iconPaths';
import { lineIcon } from './svgIcon';

export type { IconProps } from './svgIcon';

const cardIcon = (name: string, drawing: React.ReactNode) => lineIcon(name, 14, 2, drawing);

export const IconChevronDown = cardIcon('IconChevronDown', <path d={ICON_PATHS.chevronDown} />);

export const IconChevronRight = cardIcon('IconChevronRight', <path d={ICON_PATHS.chevronRight} />);

export const IconMore = cardIcon(
  'IconMore',
  <g fill="currentColor" stroke="none">
    <circle cx="5.5" cy="12" r="1.8" />
    <circle cx="12" cy="12" r="1.8" />
    <circle cx="18.5" cy="12" r="1.8" />
  </g>,
);

export const IconPalette = cardIcon(
  'IconPalette',
  <>
    <path d="M12 3a9 9 0 0 0 0 18c1.2 0 1.8-.9 1.5-1.9-.4-1.3.4-2.6 1.8-2.6H17a4 4 0 0 0 4-4c0-5-4-9.5-9-9.5z" />
    <g fill="currentColor" stroke="none">
      <circle cx="7.5" cy="11" r="1.3" />
      <circle cx="10.5" cy="7" r="1.3" />
      <circle cx="15.5" cy="7.5" r="1.3" />
    </g>
  </>,
);

export const IconAi = cardIcon(
  'IconAi',
  <>
    <path d="M4 5.5A2.5 2.5 0 0 1 6.5 3h11A2.5 2.5 0 0 1 20 5.5v8a2.5 2.5 0 0 1-2.5 2.5H10l-4.5 4v-4A2.5 2.5 0 0 1 4 13.5z" />
    <path d="M12 5.8l.9 2.8 2.8.9-2.8.9-.9 2.8-.9-2.8-2.8-.9 2.8-.9z" fill="currentColor" strokeWidth="1" />
  </>,
);

export const IconInfo = cardIcon(
  'IconInfo',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 11v5.5M12 7.5h.01" />
  </>,
);

export const IconFrame = cardIcon(
  'IconFrame',
  <path d="M4 9V6a2 2 0 0 1 2-2h3M15 4h3a2 2 0 0 1 2 2v3M20 15v3a2 2 0 0 1-2 2h-3M9 20H6a2 2 0 0 1-2-2v-3" />,
);

export const IconFit = cardIcon('IconFit', <path d="M4 20l6-6M10 19v-5H5M20 4l-6 6M14 5v5h5" />);

export const IconImage = cardIcon(
  'IconImage',
  <>
    <rect x="3" y="4" width="18" height="16" rx="3" />
    <circle cx="8.5" cy="9.5" r="1.5" />
    <path d="M3.5 17.5l5-5 4 4 2.5-2.5 5.5 5" />
  </>,
);

export const IconCopy = cardIcon(
  'IconCopy',
  <>
    <rect x="8" y="8" width="12" height="12" rx="2.5" />
    <path d="M16 8V6.5A2.5 2.5 0 0 0 13.5 4h-7A2.5 2.5 0 0 0 4 6.5v7A2.5 2.5 0 0 0 6.5 16H8" />
  </>,
);

export const IconTrash = cardIcon(
  'IconTrash',
  <>
    <path d="M4 7h16M9.5 7V4.5h5V7M6 7l1 13h10l1-13" />
    <path d="M10 11v5.5M14 11v5.5" />
  </>,
);

export const IconGrip = cardIcon(
  'IconGrip',
  <g fill="currentColor" stroke="none">
    <circle cx="9" cy="6" r="1.6" />
    <circle cx="15" cy="6" r="1.6" />
    <circle cx="9" cy="12" r="1.6" />
    <circle cx="15" cy="12" r="1.6" />
    <circle cx="9" cy="18" r="1.6" />
    <circle cx="15" cy="18" r="1.6" />
  </g>,
);

export const IconGear = cardIcon(
  'IconGear',
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
  </>,
);

export const IconConnection = cardIcon(
  'IconConnection',
  <>
    <path d="M4 19c0-7 5-12 14-12" />
    <path d="M14 3.5L18 7l-4 3.5" />
  </>,
);

export const IconSearch = cardIcon(
  'IconSearch',
  <>
    <circle cx="11" cy="11" r="6.5" />
    <path d="M16 16l4.5 4.5" />
  </>,
);

export const IconNote = cardIcon(
  'IconNote',
  <>
    <path d="M14 3H6.5A2.5 2.5 0 0 0 4 5.5v13A2.5 2.5 0 0 0 6.5 21h11a2.5 2.5 0 0 0 2.5-2.5V9z" />
    <path d="M14 3v6h6M8 13h8M8 17h5" />
  </>,
);

export const IconQuestion = cardIcon(
  'IconQuestion',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.7v.5M12 17h.01" />
  </>,
);

export const IconBlank = cardIcon(
  'IconBlank',
  <>
    <rect x="5" y="3" width="14" height="18" rx="3" />
    <path d="M9 9h6" />
  </>,
);

export const IconSection = cardIcon(
  'IconSection',
  <>
    <rect x="3" y="4" width="18" height="16" rx="2.5" />
    <path d="M3 9h18" />
  </>,
);

export const IconMic = cardIcon(
  'IconMic',
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5 11a7 7 0 0 0 14 0M12 18v3" />
  </>,
);

export const IconFullscreen = cardIcon('IconFullscreen', <path d="M14 4h6v6M20 4l-6 6M10 20H4v-6M4 20l6-6" />);

export const IconCheck = cardIcon('IconCheck', <path d={ICON_PATHS.check} />);

export const IconBacklink = cardIcon('IconBacklink', <path d={ICON_PATHS.backlink} />);

export const IconClose = cardIcon('IconClose', <path d="M6 6l12 12M18 6L6 18" />);

export const IconArrowUp = cardIcon('IconArrowUp', <path d="M12 19V5M6 11l6-6 6 6" />);

export const IconArrowDown = cardIcon('IconArrowDown', <path d="M12 5v14M6 13l6 6 6-6" />);

export const IconArrowRight = cardIcon('IconArrowRight', <path d="M5 12h14M13 6l6 6-6 6" />);

export const IconStop = cardIcon('IconStop', <rect x="6" y="6" width="12" height="12" rx="2" fill="currentColor" />);

export const IconDownload = cardIcon('IconDownload', <path d="M12 4v11M7 10l5 5 5-5M5 20h14" />);

export const IconPin = cardIcon('IconPin', <path d="M9 4h6l-1 6 3.5 3.5H6.5L10 10zM12 13.5V21" />);

export const IconWarning = cardIcon(
  'IconWarning',
  <>
    <path d="M12 4L2.5 20h19z" />
    <path d="M12 10v4.5M12 17.5h.01" />
  </>,
);

export const IconLock = cardIcon(
  'IconLock',
  <>
    <rect x="5" y="11" width="14" height="9.5" rx="2" />
    <path d="M8 11V8a4 4 0 0 1 8 0v3" />
  </>,
);

export const IconClock = cardIcon(
  'IconClock',
  <>
    <circle cx="12" cy="12" r="8.5" />
    <path d="M12 7.5V12l3 2" />
  </>,
);

export const IconHistory = cardIcon(
  'IconHistory',
  <>
    <path d="M4 12a8 8 0 1 0 2.4-5.7L4 8.5" />
    <path d="M4 4v4.5h4.5M12 8v4l3 2" />
  </>,
);

export const IconPencil = cardIcon('IconPencil', <path d="M15 5l4 4L8 20H4v-4zM13 7l4 4" />);

export const IconCardMark = cardIcon('IconCardMark', <rect x="5" y="5" width="14" height="14" rx="3" />);

export const IconList = cardIcon(
  'IconList',
  <>
    <path d="M10 6h10M10 12h10M10 18h10" />
    <g fill="currentColor" stroke="none">
      <circle cx="5" cy="6" r="1.5" />
      <circle cx="5" cy="12" r="1.5" />
      <circle cx="5" cy="18" r="1.5" />
    </g>
  </>,
);

export const IconTodo = cardIcon(
  'IconTodo',
  <>
    <rect x="4" y="4" width="16" height="16" rx="3" />
    <path d="M8.5 12l2.5 2.5 4.5-5" />
  </>,
);

export const IconTable = cardIcon(
  'IconTable',
  <>
    <rect x="3.5" y="4.5" width="17" height="15" rx="2" />
    <path d="M3.5 9.5h17M3.5 14.5h17M9.5 4.5v15M15 4.5v15" />
  </>,
);

export const IconDivider = cardIcon('IconDivider', <path d="M4 12h16" />);

export const IconQuote = cardIcon(
  'IconQuote',
  <path d="M10 7H6a1 1 0 0 0-1 1v4h4v1a4 4 0 0 1-4 4M19 7h-4a1 1 0 0 0-1 1v4h4v1a4 4 0 0 1-4 4" />,
);

export const IconSource = cardIcon(
  'IconSource',
  <>
    <path d="M5 4h14v16H5z" />
    <path d="M9 9h6M9 13h6" />
  </>,
);

export const IconCode = cardIcon('IconCode', <path d="M8.5 7L3.5 12l5 5M15.5 7l5 5-5 5M13.5 5l-3 14" />);

/** The alignment and distribution marks of the selection's layout menu. */
export const IconAlignLeft = cardIcon('IconAlignLeft', <path d="M4 3v18M8 7h12M8 14h7" />);
export const IconAlignHCenter = cardIcon('IconAlignHCenter', <path d="M12 3v18M6 7h12M8.5 14h7" />);
export const IconAlignRight = cardIcon('IconAlignRight', <path d="M20 3v18M4 7h12M9 14h7" />);
export const IconAlignTop = cardIcon('IconAlignTop', <path d="M3 4h18M7 8v12M14 8v7" />);
export const IconAlignVMiddle = cardIcon('IconAlignVMiddle', <path d="M3 12h18M7 6v12M14 8.5v7" />);
export const IconAlignBottom = cardIcon('IconAlignBottom', <path d="M3 20h18M7 4v12M14 9v7" />);
export const IconSpreadX = cardIcon('IconSpreadX', <path d="M3 4v16M21 4v16M10 8v8M14 8v8" />);
export const IconSpreadY = cardIcon('IconSpreadY', <path d="M4 3h16M4 21h16M8 10h8M8 14h8" />);
