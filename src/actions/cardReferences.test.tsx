// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { jumpToCard } from '../canvas';
import { CardReferenceActionsContext, MarkdownView } from '../card';
import { itemAt } from '../lib';
import { useCardStore } from '../store';
import { useUiStore } from '../session';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { cardReferenceActions } from './cardReferenceActions';
import { jumpToReferencedCard } from './jumpToReferencedCard';
import { answerQuestionOnCard, startQuestionLinkDraft } from './questionLinks';

vi.mock('../canvas/cameraFlights', () => ({ jumpToCard: vi.fn() }));
vi.mock('./questionLinks', () => ({ startQuestionLinkDraft: vi.fn(), answerQuestionOnCard: vi.fn() }));

function renderWithActions(view: ReactNode) {
  return render(
    <CardReferenceActionsContext.Provider value={cardReferenceActions}>{view}</CardReferenceActionsContext.Provider>,
  );
}

beforeEach(() => {
  resetStores();
  useUiStore.setState({ fullscreenCardId: null });
  vi.mocked(jumpToCard).mockClear();
  vi.mocked(startQuestionLinkDraft).mockClear();
  vi.mocked(answerQuestionOnCard).mockClear();
});
afterEach(cleanup);

describe('reference chips', () => {
  it('jump without reaching the card underneath', () => {
    useCardStore.getState().hydrate([makeCard('target1', 'x')], [makePlacement('target1')]);
    const onCardClick = vi.fn();
    const { container } = renderWithActions(
      <div onClick={onCardClick}>
        <MarkdownView md="[[target1]]" />
      </div>,
    );
    fireEvent.click(container.querySelector('.vellora-card-ref')!);
    expect(jumpToCard).toHaveBeenCalledWith('target1', false);
    expect(onCardClick).not.toHaveBeenCalled();
  });
});

describe('jumpToReferencedCard', () => {
  it.each([
    ['missing card', 'nothere', null, false, null],
    ['card only in the library', 'library', null, false, null],
    ['placed card', 'placed1', null, true, 'placed1'],
    ['full-screen view switches even to a library card', 'library', 'placed1', true, null],
  ])('%s', (_name, id, fullscreen, result, flownTo) => {
    useCardStore.getState().hydrate([makeCard('placed1'), makeCard('library')], [makePlacement('placed1')]);
    useUiStore.setState({ fullscreenCardId: fullscreen });
    expect(jumpToReferencedCard(id)).toBe(result);
    expect(vi.mocked(jumpToCard).mock.calls).toEqual(flownTo ? [[flownTo, false]] : []);
    if (fullscreen) expect(useUiStore.getState().fullscreenCardId).toBe(id);
  });
});

describe('question answer handles', () => {
  it('sit on unindented questions of the set only and answer the question they number', () => {
    const md = '- [?] a\n  - [?] sub\n<details open>\n<summary>s</summary>\n\n- [?] in a toggle\n\n</details>\n- [?] b';
    const onCardPointerDown = vi.fn();
    const { container } = renderWithActions(
      <div onPointerDown={onCardPointerDown}>
        <MarkdownView md={md} />
      </div>,
    );
    const handles = [...container.querySelectorAll('.vellora-question-link')];
    expect(handles.map((h) => h.closest('.vellora-question')?.textContent)).toEqual(['a', 'b']);
    const second = itemAt(handles, 1);
    expect(second.getAttribute('title')).toBe('拖到一張卡上,把它當作這題的答案');

    fireEvent.pointerDown(second, { button: 2 });
    expect(startQuestionLinkDraft).not.toHaveBeenCalled();
    fireEvent.pointerDown(second, { button: 0 });
    expect(onCardPointerDown).toHaveBeenCalledTimes(1);
    const [from, onDrop] = itemAt(vi.mocked(startQuestionLinkDraft).mock.calls, 0);
    expect(from).toBe(second);
    onDrop('answer1', 'card001');
    expect(vi.mocked(answerQuestionOnCard).mock.calls).toEqual([['card001', 2, 'answer1']]);
  });
});
