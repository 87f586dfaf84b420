import type { CardWithPlacement, Box, Card, CardMetadata, Link, Placement, Section } from '../store';

export interface PlacementMove {
  readonly id: string;
  readonly fromX: number;
  readonly fromY: number;
  readonly toX: number;
  readonly toY: number;
}

export interface RemovedCard {
  readonly card: Card;
  readonly placement: Placement | null;
}

export interface MetadataChange {
  readonly id: string;
  readonly before: Partial<CardMetadata>;
  readonly after: Partial<CardMetadata>;
}

/** One undoable change with what it takes to undo and redo it. */
export type HistoryAction =
  | { readonly kind: 'movePlacements'; readonly cards: readonly PlacementMove[] }
  | {
      readonly kind: 'resizeCard';
      readonly id: string;
      readonly before: Box;
      readonly after: Box;
      readonly beforeManualHeight?: boolean;
      readonly afterManualHeight?: boolean;
      /** Pane heights a resize from the edges changed, so that undo puts them back with the box. */
      readonly beforePanes?: Partial<CardMetadata>;
      readonly afterPanes?: Partial<CardMetadata>;
    }
  | { readonly kind: 'addCard'; readonly card: Card; readonly placement: Placement }
  | { readonly kind: 'removeCards'; readonly entries: readonly RemovedCard[]; readonly affectedLinks: readonly Link[] }
  | { readonly kind: 'setMetadataBatch'; readonly entries: readonly MetadataChange[] }
  | {
      readonly kind: 'shiftSection';
      readonly id: string;
      readonly dx: number;
      readonly dy: number;
      readonly cardIds: readonly string[];
    }
  | { readonly kind: 'resizeSection'; readonly id: string; readonly before: Box; readonly after: Box }
  | { readonly kind: 'addSection'; readonly section: Section }
  | { readonly kind: 'removeSection'; readonly section: Section; readonly affectedLinks: readonly Link[] }
  | { readonly kind: 'addLink'; readonly link: Link }
  | { readonly kind: 'removeLink'; readonly link: Link }
  | { readonly kind: 'reverseLink'; readonly before: Link; readonly after: Link }
  | { readonly kind: 'setCollapsed'; readonly id: string; readonly from: boolean; readonly to: boolean }
  | {
      readonly kind: 'spawnAiCard';
      readonly card: Card;
      readonly placement: Placement;
      readonly links: readonly Link[];
    }
  | { readonly kind: 'addCards'; readonly entries: readonly CardWithPlacement[] }
  | { readonly kind: 'setMd'; readonly id: string; readonly beforeMd: string; readonly afterMd: string }
  | {
      readonly kind: 'dragOutCut';
      readonly sourceId: string;
      readonly beforeMd: string;
      readonly afterMd: string;
      readonly card: Card;
      readonly placement: Placement;
      readonly link: Link;
    };

export type HistoryKind = HistoryAction['kind'];
