import { suggestLinks, summarizeSelection, aiTestSurface } from '../../ai';
import { useDialogStore } from '../../lib';
import {
  useUiStore,
  useThemeStore,
  type ThemePref,
  flushActiveEditor,
  useEditingStore,
  useSelectionStore,
} from '../../session';
import { useVoiceStore, useVoiceSettings, type VoiceSettings } from '../../voice';
import {
  currentCamera,
  useCameraStore,
  type Camera,
  animateCameraTo,
  cancelCameraAnimation,
  takeCanvasDrawLog,
  boardFrames,
  type LayerCameras,
} from '../../canvas';
import { exportCardsAsPng, type RestorePoint } from '../../persistence';
import { searchFulltext, MAX_RESULTS } from '../../search';
import {
  useCardStore,
  useLinkStore,
  useSectionStore,
  type Card,
  type CardMetadata,
  type Link,
  type Placement,
  type Section,
  writeAndSyncWikilinks,
} from '../../store';
import { useHistoryStore, type HistoryAction } from '../../history';
import { timeCardMount } from './cardMountProbe';
import { stopRestoreAt } from '../dataBackup';
import { sampleBox, type SampleBoxOptions } from './sampleBox';

export interface TestSurface {
  cardIds(): string[];
  /** The stored text of a card, or null when there is no such card. */
  cardMd(id: string): string | null;
  editCard(id: string, md: string): void;
  /** What the close guard asks of the open editor: its checkpoint now. */
  flushEditor(): void;
  /** Opens the editor on a card (null closes it), as a double click does. */
  setEditing(id: string | null): void;
  moveCard(id: string, x: number, y: number): void;
  /** The user's theme choice, as the settings make it. */
  setThemePref(pref: ThemePref): void;
  /** Resolves once the start has finished writing to the data folder. */
  startupWritten(): Promise<void>;
  /** The next restore stops for good at this point and says so in the log, for a test to kill the program. */
  stopRestoreAt(point: RestorePoint | null): void;
  /** Replaces the box in the stores with a generated one (the browser's in-memory box). */
  seedBox(options: SampleBoxOptions): void;
  /** Replaces the box in the stores with these cards and placements, and no links. */
  loadCards(cards: readonly Card[], placements: readonly Placement[]): void;
  /** Sets the camera at once, ending a flight or smooth zoom that would carry it on. */
  setCamera(x: number, y: number, zoom: number): void;
  /** The camera alone: cheap enough to read every frame, where board() copies every placement and link. */
  camera(): Camera;
  flyTo(x: number, y: number, zoom: number): void;
  /** The AI engine's settings and requests. */
  ai: typeof aiTestSurface;
  /** What the card and selection menus and the card toolbar call of the assistant and voice input. */
  aiPanels: {
    askAboutCard(id: string): void;
    askAboutCards(ids: string[]): void;
    summarize(ids: string[]): Promise<void>;
    suggestLinks(id: string): Promise<void>;
    startVoice(cardId: string | null): Promise<void>;
    voicePhase(): string;
    voiceSettings(patch: Partial<VoiceSettings>): void;
    toasts(): string[];
  };
  /** The durations of the drawing surface's paints since the last call. */
  takeDrawLog(): number[];
  /** Starts or stops a record of the camera each board layer showed, frame by frame. */
  recordLayerCameras(on: boolean): void;
  takeLayerCameras(): LayerCameras[];
  /** Keeps every card painted (true) or lets near cards turn live again (false). */
  holdLiveCards(held: boolean): void;
  /** Milliseconds of one card view's first render and layout. */
  timeCardMount(cardId: string): number;
  /** Replaces the box with these cards, placed when they have a box, and no links, history or flight. */
  placeCards(rows: readonly TestCardRow[]): void;
  /** What the board's stores hold now. */
  board(): BoardReading;
  undo(): void;
  /** Replaces the whole box (cards with their metadata, placements, links, sections); clears history and selection. */
  loadBox(box: TestBox): void;
  /** The cards now in the store, by id. */
  cards(): Record<string, Card>;
  /** The cards' PNG export, which the menus will offer; saved through the host's save dialog. */
  exportPng(ids: string[]): Promise<unknown>;
  select(ids: readonly string[]): void;
  /** How many times the card store published since the last call. */
  takeCardStoreUpdates(): number;
  /** Milliseconds of one full-text query of the search bar's size. */
  timeFulltextQuery(query: string): number;
}

export interface TestBox {
  readonly cards: readonly Card[];
  readonly placements?: readonly Placement[];
  readonly links?: readonly Link[];
  readonly sections?: readonly Section[];
}

export interface TestCardRow {
  readonly id: string;
  readonly md?: string;
  readonly box?: { x: number; y: number; width: number; height: number; collapsed?: boolean };
  readonly metadata?: CardMetadata;
}

export interface BoardReading {
  readonly camera: { x: number; y: number; zoom: number };
  readonly placements: Record<string, Placement>;
  readonly selected: string[];
  readonly editing: string | null;
  readonly links: Link[];
  readonly sections: Section[];
  readonly history: HistoryAction[];
}

/**
 * Lets the end-to-end tests and benchmarks edit and move cards through the page's own write path, as the editor
 * does; answers the uninstall. Only the test page holds it, installed under the host's test build.
 */
export function installTestSurface(startupWritten: () => Promise<void>): () => void {
  const surface: TestSurface = {
    cardIds: () => [...useCardStore.getState().cards.keys()],
    cardMd: (id) => useCardStore.getState().cards.get(id)?.md ?? null,
    editCard: (id, md) => writeAndSyncWikilinks(id, md),
    flushEditor: flushActiveEditor,
    setEditing: (id) => useEditingStore.getState().setEditing(id),
    moveCard: (id, x, y) => useCardStore.getState().movePlacement(id, x, y),
    setThemePref: (pref) => useThemeStore.getState().setPref(pref),
    startupWritten,
    stopRestoreAt,
    seedBox: (options) => {
      const box = sampleBox(options);
      useCardStore.getState().hydrate(box.cards, box.placements);
      useLinkStore.getState().hydrate(box.links);
    },
    loadCards: (cards, placements) => {
      useCardStore.getState().hydrate(cards, placements);
      useLinkStore.getState().hydrate([]);
    },
    setCamera: (x, y, zoom) => {
      // A smooth wheel zoom still running would carry the camera on from here.
      cancelCameraAnimation();
      useCameraStore.getState().setCamera({ x, y, zoom });
    },
    camera: currentCamera,
    flyTo: (x, y, zoom) => animateCameraTo({ x, y, zoom }),
    ai: aiTestSurface,
    aiPanels: {
      askAboutCard: (id) => useUiStore.getState().setAskAiCardId(id),
      askAboutCards: (ids) => useUiStore.getState().setAskAiMultiIds(ids),
      summarize: summarizeSelection,
      suggestLinks,
      startVoice: (cardId) => useVoiceStore.getState().start(cardId),
      voicePhase: () => useVoiceStore.getState().phase,
      voiceSettings: (patch) => useVoiceSettings.getState().update(patch),
      toasts: () => useDialogStore.getState().toasts.map((toast) => toast.message),
    },
    takeDrawLog: () => takeCanvasDrawLog(boardFrames.state.tiers),
    recordLayerCameras: (on) => boardFrames.recordCameras(on),
    takeLayerCameras: () => boardFrames.takeCameraRecord(),
    placeCards: (rows) => {
      cancelCameraAnimation();
      const at = Date.now();
      const cards: Card[] = rows.map((r) => ({
        id: r.id,
        md: r.md ?? r.id,
        metadata: r.metadata ?? {},
        createdAt: at,
        updatedAt: at,
      }));
      const placements = rows.flatMap((r) => (r.box ? [{ cardId: r.id, ...r.box }] : []));
      useCardStore.getState().hydrate(cards, placements);
      useLinkStore.getState().hydrate([]);
      useHistoryStore.getState().clear();
      useSelectionStore.getState().clear();
      useEditingStore.getState().setEditing(null);
    },
    board: () => {
      const { x, y, zoom } = useCameraStore.getState();
      return {
        camera: { x, y, zoom },
        placements: Object.fromEntries(useCardStore.getState().placements.entries()),
        selected: [...useSelectionStore.getState().selectedIds],
        editing: useEditingStore.getState().editingCardId,
        links: [...useLinkStore.getState().links.values()],
        sections: [...useSectionStore.getState().sections.values()],
        history: [...useHistoryStore.getState().past],
      };
    },
    undo: () => useHistoryStore.getState().undo(),
    timeCardMount,
    holdLiveCards: (held) => {
      boardFrames.state.tiers.liveHeld = held;
      // A camera write makes the board choose its live cards again.
      const camera = useCameraStore.getState();
      camera.setCamera({ x: camera.x, y: camera.y, zoom: camera.zoom });
    },
    exportPng: (ids) => exportCardsAsPng(ids),
    select: (ids) => useSelectionStore.getState().set(ids),
    takeCardStoreUpdates: () => {
      const n = cardStoreUpdates;
      cardStoreUpdates = 0;
      return n;
    },
    timeFulltextQuery: (query) => {
      const start = performance.now();
      searchFulltext(query, MAX_RESULTS);
      return performance.now() - start;
    },
    loadBox: (box) => {
      cancelCameraAnimation();
      useCardStore.getState().hydrate(box.cards, box.placements ?? []);
      useLinkStore.getState().hydrate(box.links ?? []);
      useSectionStore.getState().hydrate(box.sections ?? []);
      useHistoryStore.getState().clear();
      useSelectionStore.getState().clear();
      useEditingStore.getState().setEditing(null);
    },
    cards: () => Object.fromEntries(useCardStore.getState().cards.entries()),
  };
  let cardStoreUpdates = 0;
  const stopCounting = useCardStore.subscribe(() => cardStoreUpdates++);
  takeCanvasDrawLog(boardFrames.state.tiers);
  const page = globalThis as { __tavikTest?: TestSurface };
  page.__tavikTest = surface;
  return () => {
    stopCounting();
    if (page.__tavikTest === surface) delete page.__tavikTest;
  };
}
