// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { useUiStore } from '../session';
import { useCameraStore } from './cameraStore';
import { cameraNow, placeCards, resetBoard, setWindowSize } from './boardFixture';
import {
  fitCameraToAllCards,
  visibleCardIds,
  visibleCenterScreen,
  visibleCenterWorld,
  visibleRect,
} from './visibleArea';

beforeEach(resetBoard);

describe('visible area', () => {
  it.each([
    ['no panel', false, false, 1280, { left: 0, top: 52, width: 1280, height: 748 }, { x: 640, y: 426 }],
    ['the left panel', true, false, 1280, { left: 360, top: 52, width: 920, height: 748 }, { x: 820, y: 426 }],
    ['both panels', true, true, 1280, { left: 360, top: 52, width: 560, height: 748 }, { x: 640, y: 426 }],
    ['both panels, narrow window', true, true, 600, { left: 360, top: 52, width: 1, height: 748 }, { x: 300, y: 426 }],
  ])('with %s open', (_name, leftPanelOpen, aiPanelOpen, windowWidth, rect, centre) => {
    setWindowSize(windowWidth, 800);
    useUiStore.setState({ leftPanelOpen, aiPanelOpen });
    expect(visibleRect()).toEqual(rect);
    expect(visibleCenterScreen()).toEqual(centre);
  });

  it('ignores a panel width while that panel is closed', () => {
    useUiStore.setState({ leftSidebarWidth: 500, aiPanelWidth: 500 });
    expect(visibleRect()).toEqual({ left: 0, top: 52, width: 1280, height: 748 });
  });

  it('gives the world point under the visible centre', () => {
    useCameraStore.setState({ x: 40, y: 26, zoom: 2 });
    expect(visibleCenterWorld()).toEqual({ x: 300, y: 200 });
  });

  it('lists the cards under the visible area only, panels and toolbar excluded', () => {
    useUiStore.setState({ leftPanelOpen: true });
    placeCards([
      { cardId: 'under-panel', x: 0, y: 100, width: 300, height: 100 },
      { cardId: 'under-toolbar', x: 400, y: 0, width: 100, height: 40 },
      { cardId: 'visible', x: 400, y: 100, width: 100, height: 100 },
      { cardId: 'touching-edge', x: 1280, y: 100, width: 100, height: 100 },
      { cardId: 'beyond', x: 1300, y: 100, width: 100, height: 100 },
    ]);
    expect(visibleCardIds().sort()).toEqual(['touching-edge', 'visible']);
  });
});

describe('fitCameraToAllCards', () => {
  it('leaves the camera alone when no card is placed', () => {
    useCameraStore.setState({ x: 5, y: 6, zoom: 0.7 });
    fitCameraToAllCards();
    expect(cameraNow()).toEqual({ x: 5, y: 6, zoom: 0.7 });
  });

  it('fits every placed card into the visible area at once', () => {
    placeCards([
      { cardId: 'a', x: 0, y: 0, width: 480, height: 320 },
      { cardId: 'b', x: 1520, y: 680, width: 480, height: 320 },
      { cardId: 'damaged', x: NaN, y: 0, width: 480, height: 320 },
    ]);
    fitCameraToAllCards();
    expect(cameraNow()).toEqual({ x: 40, y: 126, zoom: 0.6 });
  });
});
