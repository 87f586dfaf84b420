// The strip across a live card's top: collapse and full screen on the left, the title of a collapsed
// card in the middle, the save mark, the assistant, the menu and the link handle on the right.

import type { MouseEvent, PointerEvent, ReactNode } from 'react';
import { useAiSettings, isAiReady } from '../../ai';
import { useLinkDraft } from '../../canvas';
import {
  IconAi,
  IconChevronDown,
  IconChevronRight,
  IconConnection,
  IconFullscreen,
  IconMic,
  IconMore,
} from '../../lib';
import { useCardMenuStore, useUiStore } from '../../session';
import { useCardStore } from '../../store';
import { useVoiceStore } from '../../voice';
import { SaveIndicator } from './SaveIndicator';

const CARD_MENU_WIDTH = 240;
const AI_DESKTOP_ONLY = 'AI 功能只在桌面程式提供';

const stopPress = (event: PointerEvent) => event.stopPropagation();

interface ButtonProps {
  readonly title: string;
  readonly label: string;
  readonly onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
  readonly children: ReactNode;
  readonly disabled?: boolean;
  readonly expanded?: boolean;
  readonly pressed?: boolean;
  readonly className?: string;
  readonly hasPopup?: 'menu';
  readonly onPointerDown?: (event: PointerEvent<HTMLButtonElement>) => void;
  readonly onMouseDown?: (event: MouseEvent<HTMLButtonElement>) => void;
}

function ToolbarButton(props: ButtonProps) {
  const { title, label, onClick, children, disabled, expanded, pressed, className, hasPopup } = props;
  const { onPointerDown, onMouseDown } = props;
  return (
    <button
      type="button"
      className={className ? `vellora-card-toolbar-btn ${className}` : 'vellora-card-toolbar-btn'}
      tabIndex={-1}
      title={title}
      aria-label={label}
      aria-expanded={expanded}
      aria-pressed={pressed}
      aria-haspopup={hasPopup}
      disabled={disabled}
      onPointerDown={onPointerDown ?? stopPress}
      onMouseDown={onMouseDown}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

function VoiceButton({ cardId }: { cardId: string }) {
  const recordingHere = useVoiceStore((s) => s.phase === 'recording' && s.cardId === cardId);
  const press = () => {
    const voice = useVoiceStore.getState();
    if (recordingHere) void voice.stopAndTranscribe();
    else if (voice.phase === 'idle') void voice.start(cardId);
  };
  return recordingHere ? (
    <ToolbarButton title="停止並轉文字" label="停止錄音並轉成文字" className="is-recording" pressed onClick={press}>
      <IconMic />
    </ToolbarButton>
  ) : (
    <ToolbarButton title="語音輸入:講完自動轉成文字放進這張卡" label="語音輸入" onClick={press}>
      <IconMic />
    </ToolbarButton>
  );
}

export interface CardHeaderToolbarProps {
  readonly cardId: string;
  readonly collapsed: boolean;
  readonly centerSlot?: ReactNode;
}

export function CardHeaderToolbar({ cardId, collapsed, centerSlot }: CardHeaderToolbarProps) {
  // Read through the settings store, so the button follows a change of them without another reason to render.
  const aiReady = useAiSettings(() => isAiReady());

  const toggleCollapsed = () => useCardStore.getState().setCollapsed(cardId, !collapsed);
  const openFullscreen = () => useUiStore.getState().setFullscreenCardId(cardId);
  const askAi = () => {
    if (isAiReady()) useUiStore.getState().setAskAiCardId(cardId);
  };
  const toggleMenu = (event: MouseEvent<HTMLButtonElement>) => {
    const menu = useCardMenuStore.getState();
    if (menu.cardId === cardId) {
      menu.close();
      return;
    }
    const box = event.currentTarget.getBoundingClientRect();
    menu.open(cardId, box.right - CARD_MENU_WIDTH, box.bottom + 4);
  };
  const startLink = (event: PointerEvent<HTMLButtonElement>) => {
    event.stopPropagation();
    if (event.button !== 0) return;
    event.preventDefault();
    const p = useCardStore.getState().placements.get(cardId);
    if (!p) return;
    useLinkDraft.getState().start(cardId, 'card', p.x + p.width / 2, p.y + p.height / 2);
  };

  return (
    <div className="vellora-card-toolbar" data-card-toolbar="" data-collapsed={collapsed ? 'true' : 'false'}>
      <div className="vellora-card-toolbar-group">
        <ToolbarButton
          title={collapsed ? '展開卡片 (Ctrl+Shift+Enter)' : '摺疊只顯示標題 (Ctrl+Shift+Enter)'}
          label={collapsed ? '展開卡片' : '摺疊只顯示標題'}
          expanded={!collapsed}
          onClick={toggleCollapsed}
        >
          {collapsed ? <IconChevronRight /> : <IconChevronDown />}
        </ToolbarButton>
        {!collapsed && (
          <ToolbarButton title="開啟為全螢幕 (Ctrl+Enter)" label="開啟為全螢幕" onClick={openFullscreen}>
            <IconFullscreen />
          </ToolbarButton>
        )}
      </div>
      <div className="vellora-card-toolbar-center">{centerSlot}</div>
      {collapsed ? (
        <span className="vellora-card-toolbar-spacer" aria-hidden="true" />
      ) : (
        <div className="vellora-card-toolbar-group">
          <SaveIndicator cardId={cardId} />
          <VoiceButton cardId={cardId} />
          <ToolbarButton
            title={aiReady ? '問 AI(以此卡為背景)' : AI_DESKTOP_ONLY}
            label="問 AI"
            disabled={!aiReady}
            onClick={askAi}
          >
            <IconAi />
          </ToolbarButton>
          <ToolbarButton
            title="更多動作 …"
            label="更多動作"
            hasPopup="menu"
            onClick={toggleMenu}
            onMouseDown={(event) => event.stopPropagation()}
          >
            <IconMore />
          </ToolbarButton>
          <ToolbarButton title="拖到別張卡建立連線" label="拖到別張卡建立連線" onPointerDown={startLink}>
            <IconConnection />
          </ToolbarButton>
        </div>
      )}
    </div>
  );
}
