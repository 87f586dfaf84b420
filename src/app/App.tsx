import { useEffect } from 'react';
import { cardReferenceActions } from '../actions';
import { AiAssistantPanel, LinkSuggestPanel } from '../ai';
import { preloadCardEditor, FullscreenCard, InfiniteCanvas } from '../board';
import { PanelOverlays, LeftSidebar } from '../library';
import { CardReferenceActionsContext } from '../card';
import { BrandLockup } from './brand/Brand';
import { EmptyBoard } from './frame/EmptyBoard';
import { TimeMachineHud } from './frame/TimeMachineHud';
import { VersionBadge } from './frame/VersionBadge';
import { ZoomControl } from './frame/ZoomControl';
import { installAppHotkeys } from './hotkeys/installAppHotkeys';
import { ImportModal } from './import/ImportModal';
import { SettingsModal } from './settings/SettingsModal';
import { AppStart, ROOT_ELEMENT_ID } from './startup';
import { TopToolbar } from './toolbar/TopToolbar';
import { AppDialogs } from './ui';
import { VoiceHud } from '../voice';

const EDITOR_PRELOAD_MS = 1_500;

/** The board and everything around it, shown once the data has loaded. */
function MainScreen() {
  useEffect(installAppHotkeys, []);
  // The editor bundle stays out of the first load but is fetched soon after, before the first edit.
  useEffect(() => {
    const timer = setTimeout(preloadCardEditor, EDITOR_PRELOAD_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div id={ROOT_ELEMENT_ID}>
      <TopToolbar />
      <InfiniteCanvas />
      <FullscreenCard />
      <EmptyBoard />
      <TimeMachineHud />
      <ZoomControl />
      <LeftSidebar />
      <PanelOverlays />
      <VersionBadge />
      <AiAssistantPanel />
      <LinkSuggestPanel />
      <VoiceHud />
      <SettingsModal />
      <ImportModal />
      <AppDialogs />
    </div>
  );
}

/** The page root: loading or failure screen until `initApp` has run, then the board and its overlays. */
export function App({ initApp }: { initApp: () => Promise<void> }) {
  return (
    <AppStart initApp={initApp} brand={<BrandLockup size={44} />}>
      <CardReferenceActionsContext.Provider value={cardReferenceActions}>
        <MainScreen />
      </CardReferenceActionsContext.Provider>
    </AppStart>
  );
}
