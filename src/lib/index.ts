export { base64ToBytes, bytesToBase64 } from './base64';
export { BestOf } from './bestOf';
export { mapBounded } from './bounded';
export { firstNonBlankLine, previewLabel } from './cardLabel';
export { contrastRatio, withOpacity } from './color';
export { colorName } from './colorNames';
export { dueTimer } from './dueTimer';
export { FONT_FAMILY, MONO_FAMILY } from './fonts';
export { ICON_PATHS } from './iconPaths';
export {
  IconAi,
  IconAlignBottom,
  IconAlignHCenter,
  IconAlignLeft,
  IconAlignRight,
  IconAlignTop,
  IconAlignVMiddle,
  IconArrowDown,
  IconArrowRight,
  IconArrowUp,
  IconBacklink,
  IconBlank,
  IconCardMark,
  IconCheck,
  IconChevronDown,
  IconChevronRight,
  IconClock,
  IconClose,
  IconCode,
  IconConnection,
  IconCopy,
  IconDivider,
  IconDownload,
  IconFit,
  IconFrame,
  IconFullscreen,
  IconGear,
  IconGrip,
  IconHistory,
  IconImage,
  IconInfo,
  IconList,
  IconLock,
  IconMic,
  IconMore,
  IconNote,
  IconPalette,
  IconPencil,
  IconPin,
  IconQuestion,
  IconQuote,
  IconSearch,
  IconSection,
  IconSource,
  IconSpreadX,
  IconSpreadY,
  IconStop,
  IconTable,
  IconTodo,
  IconTrash,
  IconWarning,
} from './icons';
export { ILLUSTRATIONS } from './illustrations';
export { itemAt } from './items';
export { readLocalStorage, writeLocalStorage } from './localStore';
export {
  appConfirm,
  appStickyToast,
  appToast,
  type ConfirmRequest,
  type Toast,
  useDialogStore,
} from './notify/dialogStore';
export { failMessage } from './notify/failMessage';
export { type Anchor, placeElement, pointAnchor, useWindowPlacement } from './placement';
export { seededRandom } from './seededRandom';
export { subscribeOnce } from './subscribeOnce';
export type { IconProps } from './svgIcon';
export { cutUnits, cutUnitsWithEllipsis } from './text';
export { textPerFrame } from './textPerFrame';
export {
  IconAppearance,
  IconBook,
  IconDoc,
  IconFolder,
  IconKeyboard,
  IconMinus,
  IconPlus,
  IconSidebar,
  IconTimeMachine,
} from './toolbarIcons';
export { useResizableWidth } from './useResizableWidth';
export { rowWindow, useScrollView } from './useVirtualRows';
export { whenIdle } from './whenIdle';
