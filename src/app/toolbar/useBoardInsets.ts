import { useUiStore } from '../../session';

/** The strips the open side panels take from the board, on the left and on the right. */
export function useBoardInsets(): { left: number; right: number } {
  const left = useUiStore((s) => (s.leftPanelOpen ? s.leftSidebarWidth : 0));
  const right = useUiStore((s) => (s.aiPanelOpen ? s.aiPanelWidth : 0));
  return { left, right };
}
