// Find in card: every occurrence of a text in the card's text leaves, case-insensitively, and the
// decorations that highlight them.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Node, Text, type BaseRange, type Descendant, type Editor, type NodeEntry, type Range } from 'slate';

/** Lower case that keeps every character's length, so offsets in the folded text are offsets in the original. */
export function foldCase(text: string): string {
  let out = '';
  for (const ch of text) {
    const lower = ch.toLowerCase();
    out += lower.length === ch.length ? lower : ch;
  }
  return out;
}

/** Non-overlapping occurrences of the query inside each text leaf, in document order. */
export function findMatches(nodes: readonly Descendant[], query: string): Range[] {
  if (!query) return [];
  const needle = foldCase(query);
  const out: Range[] = [];
  const root = { children: nodes } as unknown as Node;
  for (const [node, path] of Node.texts(root as never)) {
    const hay = foldCase(node.text);
    for (let at = hay.indexOf(needle); at >= 0; at = hay.indexOf(needle, at + needle.length)) {
      out.push({ anchor: { path, offset: at }, focus: { path, offset: at + needle.length } });
    }
  }
  return out;
}

export interface EditorFind {
  open: boolean;
  query: string;
  setQuery(query: string): void;
  matches: Range[];
  activeIndex: number;
  decorate(entry: NodeEntry): BaseRange[];
  /** Follows the editor's text; the card's text is kept here only while the find bar is open. */
  onValueChange(value: readonly Descendant[]): void;
  openFind(): void;
  closeFind(): void;
  next(): void;
  prev(): void;
}

// One empty list for every closed-find render: a fresh one would give a fresh decorate and redraw every leaf
// on each keystroke.
const NO_MATCHES: Range[] = [];

export function useEditorFind(editor: Editor): EditorFind {
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState<readonly Descendant[]>(editor.children);
  const openRef = useRef(open);
  openRef.current = open;
  const [query, setQuery] = useState('');
  const [activeIndex, setActiveIndex] = useState(0);
  const matches = useMemo(() => (open && query ? findMatches(value, query) : NO_MATCHES), [open, query, value]);
  const count = matches.length;
  if (activeIndex !== 0 && activeIndex >= count) setActiveIndex(0);
  const active = count > 0 ? matches[activeIndex % count] : undefined;

  const byPath = useMemo(() => {
    const map = new Map<string, Range[]>();
    for (const m of matches) {
      const key = m.anchor.path.join();
      const list = map.get(key);
      if (list) list.push(m);
      else map.set(key, [m]);
    }
    return map;
  }, [matches]);

  const decorate = useCallback(
    ([node, path]: NodeEntry): BaseRange[] => {
      if (!Text.isText(node)) return [];
      const hits = byPath.get(path.join());
      if (!hits) return [];
      return hits.map((r) => ({ ...r, searchHit: true, ...(r === active ? { searchActive: true } : {}) }));
    },
    [byPath, active],
  );

  const onValueChange = useCallback((next: readonly Descendant[]) => {
    if (openRef.current) setValue(next);
  }, []);

  useEffect(() => {
    if (!open || count === 0) return;
    const frame = requestAnimationFrame(() =>
      document.querySelector('[data-search-active="true"]')?.scrollIntoView({ block: 'center', behavior: 'smooth' }),
    );
    return () => cancelAnimationFrame(frame);
  }, [open, activeIndex, count]);

  return {
    open,
    query,
    setQuery,
    matches,
    activeIndex,
    decorate,
    onValueChange,
    openFind: () => {
      setValue(editor.children);
      setOpen(true);
    },
    closeFind: () => {
      setOpen(false);
      setQuery('');
      setActiveIndex(0);
    },
    next: () => setActiveIndex((i) => (count === 0 ? 0 : (i + 1) % count)),
    prev: () => setActiveIndex((i) => (count === 0 ? 0 : (i - 1 + count) % count)),
  };
}
