import { useRef } from 'react';
import { SearchBar } from '../../search';
import { BrandMark } from '../brand/Brand';
import { newCardAtCenter } from '../frame/newCardAtCenter';
import { openTimeMachine } from '../frame/timeMachine';
import { IconAi, IconGear, IconMore, IconPlus, IconSidebar, IconTimeMachine } from '../../lib';
import { useUiStore } from '../../session';
import { ToolbarMore, useToolbarMore } from './ToolbarMore';
import { useBoardInsets } from './useBoardInsets';
import './toolbar.css';

export function TopToolbar() {
  const leftPanelOpen = useUiStore((s) => s.leftPanelOpen);
  const aiPanelOpen = useUiStore((s) => s.aiPanelOpen);
  const { left, right } = useBoardInsets();
  const moreButton = useRef<HTMLButtonElement>(null);
  const menuOpen = useToolbarMore((s) => s.open);
  const ui = useUiStore.getState();

  return (
    <header className="vellora-toolbar" style={{ left, right }}>
      <div className={leftPanelOpen ? 'vellora-toolbar-lead is-buttonless' : 'vellora-toolbar-lead'}>
        {!leftPanelOpen && (
          <button
            type="button"
            className="vellora-toolbar-btn vellora-toolbar-sidebar"
            aria-label="開啟卡片庫"
            title="卡片庫"
            onClick={() => ui.setLeftPanelOpen(true)}
          >
            <IconSidebar width={18} height={18} />
          </button>
        )}
        <div className="vellora-toolbar-brand">
          <BrandMark size={20} />
          <span className="vellora-toolbar-brand-name">Tavik</span>
        </div>
      </div>
      <div className="vellora-toolbar-search">
        <SearchBar />
      </div>
      <div className="vellora-toolbar-trail">
        <button
          type="button"
          className="vellora-toolbar-btn is-labeled is-overflowable"
          title="隨機翻出一張很久沒動過的卡"
          onClick={() => openTimeMachine()}
        >
          <IconTimeMachine />
          <span className="label">時光機</span>
        </button>
        <button
          type="button"
          className={`vellora-toolbar-btn is-labeled is-overflowable${aiPanelOpen ? ' is-on' : ''}`}
          title="AI 助理(Ctrl+Shift+L)"
          aria-pressed={aiPanelOpen}
          onClick={ui.toggleAiPanel}
        >
          <IconAi width={16} height={16} />
          <span className="label">問 AI</span>
        </button>
        <button
          type="button"
          className="vellora-toolbar-btn vellora-toolbar-new is-primary"
          title="在畫面中央新增一張卡片"
          onClick={() => newCardAtCenter()}
        >
          <IconPlus />
          <span className="label">新卡片</span>
        </button>
        <button
          type="button"
          className="vellora-toolbar-btn is-overflowable"
          aria-label="設定"
          title="設定"
          onClick={() => ui.setSettingsTab('ai')}
        >
          <IconGear width={17} height={17} />
        </button>
        <button
          ref={moreButton}
          type="button"
          className="vellora-toolbar-btn vellora-toolbar-more"
          aria-label="更多"
          title="更多"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={() => useToolbarMore.getState().toggle(moreButton.current)}
        >
          <IconMore width={18} height={18} />
        </button>
      </div>
      {menuOpen && <ToolbarMore moreButton={moreButton} />}
    </header>
  );
}
