import { CanvasContextMenu, LinkContextMenu, SectionContextMenu } from './BoardMenus';
import { CardContextMenu } from './CardContextMenu';
import { CardInfoPanel } from './CardInfoPanel';
import { CardTagPicker } from './CardTagPicker';
import { CardVersionsModal } from './CardVersionsModal';
import { MultiSelectToolbar } from './MultiSelectToolbar';
import { RightSidebar } from './RightSidebar';
import { SectionEditor } from './SectionEditor';
import './panels.css';

/** The board's menus, dialogs and selection toolbar, mounted once by the page root. */
export function PanelOverlays() {
  return (
    <>
      <MultiSelectToolbar />
      <RightSidebar />
      <CardContextMenu />
      <CanvasContextMenu />
      <LinkContextMenu />
      <SectionContextMenu />
      <SectionEditor />
      <CardInfoPanel />
      <CardVersionsModal />
      <CardTagPicker />
    </>
  );
}
