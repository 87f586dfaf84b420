// The card editor is a bundle of its own, loaded the first time a card is edited. Until it is part of
// the page, an edited card keeps its read-only body.

import { lazy, type ComponentType } from 'react';
import type { Card } from '../../store/types';

export interface CardEditorProps {
  readonly card: Card;
}

type EditorModule = { default: ComponentType<CardEditorProps> };

const loadEditor: (() => Promise<EditorModule>) | null = null;

export const LazyCardEditor = loadEditor ? lazy(loadEditor) : null;

/** Starts fetching the editor bundle ahead of the first edit. */
export function preloadCardEditor(): void {
  void loadEditor?.();
}
