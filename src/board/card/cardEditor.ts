// The card editor is a bundle of its own, loaded the first time a card is edited (or ahead of it); while it
// loads, an edited card keeps its read-only body.

import { lazy, type ComponentType } from 'react';
import type { Card } from '../../store';

export interface CardEditorProps {
  readonly card: Card;
}

type EditorModule = { default: ComponentType<CardEditorProps> };

let loading: Promise<EditorModule> | null = null;

function loadEditor(): Promise<EditorModule> {
  // The editor's own bundle: through the card folder's index it would load with the first bundle.
  // eslint-disable-next-line tavik/folder-entry
  loading ??= import('../../card/editor/CardEditor');
  return loading;
}

export const LazyCardEditor = lazy(loadEditor);

/** Starts fetching the editor bundle ahead of the first edit. */
export function preloadCardEditor(): void {
  void loadEditor();
}
