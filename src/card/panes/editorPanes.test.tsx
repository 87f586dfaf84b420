// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHistoryStore } from '../../history';
import { useCardStore, type CardMetadata } from '../../store';
import { useEditingStore, useUiStore } from '../../session';
import { makeCard, makePlacement, resetStores } from '../../store/testFixtures';
import { usePaneDrag } from './usePaneDrag';
import { useEditorAutoFit } from './useEditorAutoFit';

/** Gives an element a laid-out height (layout pixels) drawn at a zoom, as the board's transform does. */
function layOut(element: Element, height: number, zoom = 1, top = 0): void {
  Object.defineProperty(element, 'offsetHeight', { configurable: true, value: height });
  element.getBoundingClientRect = () => ({ top, bottom: top + height * zoom, height: height * zoom }) as DOMRect;
}

function withCard(metadata: CardMetadata = {}) {
  useCardStore.getState().hydrate([makeCard('c1', 'x', { metadata })], [makePlacement('c1', 0, 0, 480, 320)]);
}

const height = () => useCardStore.getState().placements.get('c1')!.height;

beforeEach(() => {
  resetStores();
  useUiStore.setState({ sourcePaneH: 360 });
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function FlatEditor({ onBoard }: { onBoard: boolean }) {
  const wrapper = useRef<HTMLDivElement>(null);
  useEditorAutoFit('c1', wrapper);
  const editor = (
    <div ref={wrapper} data-card-editor="">
      <div contentEditable suppressContentEditableWarning />
    </div>
  );
  return onBoard ? (
    <div data-card="c1">
      <div data-card-toolbar="" />
      {editor}
    </div>
  ) : (
    <div className="vellora-fullscreen">{editor}</div>
  );
}

describe('automatic height while editing', () => {
  // The editable element is 0 px high here: the card becomes toolbar (0) + 44 + 16, at least 80.
  it('fits a board card to its editor', () => {
    withCard();
    render(<FlatEditor onBoard />);
    expect(height()).toBe(80);
  });

  it('fits the board placement from the full-screen layout, with no toolbar', () => {
    withCard();
    const { container } = render(<FlatEditor onBoard={false} />);
    layOut(container.querySelector('[contenteditable]')!, 497);
    // A content change refits: the mutation observer hears the text typed into the editable element.
    container.querySelector('[contenteditable]')!.append('typed');
    return vi.waitFor(() => expect(height()).toBe(44 + 16 + 497));
  });

  it('keeps a manual height of a flat card', () => {
    withCard({ manualHeight: true });
    render(<FlatEditor onBoard />);
    expect(height()).toBe(320);
  });
});

function SourceHead({ onRelease }: { onRelease: (moved: boolean) => void }) {
  const drag = usePaneDrag(true, onRelease);
  return (
    <div className="vellora-source-head" data-resizing={drag.resizing ? 'true' : 'false'} {...drag}>
      原文
    </div>
  );
}

describe('dragging the pane border', () => {
  it('on the board at zoom 0.5, 100 px down grows the notes and the card by 200 px', () => {
    withCard();
    const released = vi.fn();
    const { container } = render(
      <div data-card="c1">
        <div className="vellora-split-notes" />
        <SourceHead onRelease={released} />
      </div>,
    );
    layOut(container.querySelector('[data-card]')!, 320, 0.5);
    layOut(container.querySelector('.vellora-split-notes')!, 100, 0.5);
    const head = container.querySelector('.vellora-source-head')!;
    fireEvent.pointerDown(head, { button: 0, pointerId: 1, clientY: 300 });
    fireEvent.pointerMove(head, { pointerId: 1, clientY: 400 });
    fireEvent.pointerUp(head, { pointerId: 1, clientY: 400 });
    expect(useCardStore.getState().cards.get('c1')!.metadata.notesPaneH).toBe(300);
    expect(height()).toBe(520);
    expect(released).toHaveBeenCalledWith(true);
    useHistoryStore.getState().undo();
    expect(useCardStore.getState().cards.get('c1')!.metadata.notesPaneH).toBeUndefined();
    expect(height()).toBe(320);
  });

  it('in the full-screen view, 100 px up grows the source pane and stores it on release', () => {
    withCard();
    useEditingStore.getState().setEditing('c1');
    const { container } = render(
      <div className="vellora-fullscreen">
        <SourceHead onRelease={() => {}} />
      </div>,
    );
    const head = container.querySelector('.vellora-source-head')!;
    fireEvent.pointerDown(head, { button: 0, pointerId: 1, clientY: 500 });
    fireEvent.pointerMove(head, { pointerId: 1, clientY: 400 });
    const panel = container.querySelector<HTMLElement>('.vellora-fullscreen')!;
    expect(panel.style.getPropertyValue('--vl-source-h')).toBe('460px');
    expect(useCardStore.getState().cards.get('c1')!.metadata.sourcePaneH).toBeUndefined();
    fireEvent.pointerUp(head, { pointerId: 1, clientY: 400 });
    expect(useCardStore.getState().cards.get('c1')!.metadata.sourcePaneH).toBe(460);
    expect(height()).toBe(320);
    useHistoryStore.getState().undo();
    expect(useCardStore.getState().cards.get('c1')!.metadata.sourcePaneH).toBeUndefined();
  });

  it('takes a press that moves less than 4 px as a click', () => {
    withCard();
    const released = vi.fn();
    const { container } = render(
      <div data-card="c1">
        <SourceHead onRelease={released} />
      </div>,
    );
    const head = container.querySelector('.vellora-source-head')!;
    fireEvent.pointerDown(head, { button: 0, pointerId: 1, clientY: 300 });
    fireEvent.pointerMove(head, { pointerId: 1, clientY: 303 });
    fireEvent.pointerUp(head, { pointerId: 1, clientY: 303 });
    expect(released).toHaveBeenCalledWith(false);
    expect(useCardStore.getState().cards.get('c1')!.metadata.notesPaneH).toBeUndefined();
  });
});
