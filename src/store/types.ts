// The records of the card box. Stores replace records, never edit them, so every field is readonly.

/** Metadata is open: keys the page does not know are carried along unchanged. */
export interface CardMetadata {
  readonly tags?: readonly string[];
  readonly color?: string | null;
  readonly manualHeight?: boolean;
  readonly sourcePaneH?: number;
  readonly notesPaneH?: number;
  readonly aiSummaryOf?: readonly string[];
  readonly aiSourceCardId?: string;
  readonly aiSourceCardIds?: readonly string[];
  readonly aiConvId?: string;
  readonly aiMsgId?: string;
  readonly [key: string]: unknown;
}

export interface Card {
  readonly id: string;
  readonly md: string;
  readonly luhmannId?: string;
  readonly metadata: CardMetadata;
  readonly createdAt: number;
  readonly updatedAt: number;
}

/** World pixels (pixels at zoom 1). A card without a placement lives only in the card library. */
export interface Placement {
  readonly cardId: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly collapsed?: boolean;
}

export type LinkType = 'manual' | 'wikilink';
export type NodeKind = 'card' | 'section';

export interface Link {
  readonly id: string;
  readonly fromId: string;
  readonly toId: string;
  readonly type: LinkType;
  readonly createdAt: number;
  /** Absent means "card"; written only for section ends. */
  readonly fromKind?: NodeKind;
  readonly toKind?: NodeKind;
}

export interface Section {
  readonly id: string;
  readonly label: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly color: string;
  readonly createdAt: number;
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export interface Bounds {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

/** Only a stored true folds a card: a damaged flag shows the card open (and stays as stored). */
export function isCollapsed(p: Placement): boolean {
  return p.collapsed === true;
}

export const DEFAULT_CARD_WIDTH = 480;
export const DEFAULT_CARD_HEIGHT = 320;

/** A duplicated card does not inherit where an AI card came from. */
export const AI_ORIGIN_KEYS = ['aiSummaryOf', 'aiSourceCardId', 'aiSourceCardIds', 'aiConvId', 'aiMsgId'] as const;

export const SECTION_COLORS = ['#8b5a71', '#3aa6ff', '#f5a623', '#e25563', '#5b5b6b'] as const;
export const NEW_SECTION_LABEL = '群組';

export function fromKindOf(link: Link): NodeKind {
  return link.fromKind ?? 'card';
}

export function toKindOf(link: Link): NodeKind {
  return link.toKind ?? 'card';
}
