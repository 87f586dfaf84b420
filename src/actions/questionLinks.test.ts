// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useLinkDraft } from '../canvas';
import { useCardStore, useLinkStore } from '../store';
import { answerQuestionOnCard, startQuestionLinkDraft } from './questionLinks';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { countPublications } from '../session/testFixtures';

beforeEach(() => {
  resetStores();
  useLinkDraft.getState().end();
  useCardStore
    .getState()
    .hydrate(
      [makeCard('card-q', '- [?] one\n- [?] two'), makeCard('card-t'), makeCard('card-lib')],
      [makePlacement('card-q', 100, 200, 400, 300), makePlacement('card-t', 900, 0)],
    );
});

function handleInside(cardId: string | null): Element {
  const root = document.createElement('div');
  if (cardId) root.setAttribute('data-card', cardId);
  const handle = document.createElement('span');
  root.appendChild(document.createElement('p')).appendChild(handle);
  return handle;
}

describe('startQuestionLinkDraft', () => {
  it('starts a draft at the centre of the card holding the handle; a drop calls back with both ids', () => {
    const onDrop = vi.fn();
    expect(startQuestionLinkDraft(handleInside('card-q'), onDrop)).toBe(true);
    expect(useLinkDraft.getState()).toMatchObject({ fromId: 'card-q', fromKind: 'card', toX: 300, toY: 350 });
    const ended = useLinkDraft.getState().end()!;
    ended.onDrop!('card-t');
    expect(onDrop).toHaveBeenCalledWith('card-t', 'card-q');
  });

  it.each([
    ['no card element around the handle', null],
    ['a card without a placement', 'card-lib'],
  ])('starts nothing for %s', (_name, cardId) => {
    expect(startQuestionLinkDraft(handleInside(cardId), vi.fn())).toBe(false);
    expect(useLinkDraft.getState().fromId).toBeNull();
  });
});

describe('answerQuestionOnCard', () => {
  it('answers question n with a reference that also becomes a wikilink', () => {
    answerQuestionOnCard('card-q', 2, 'card-t');
    expect(useCardStore.getState().cards.get('card-q')!.md).toBe('- [?] one\n- [?] two [[card-t]]');
    expect([...useLinkStore.getState().links.values()]).toMatchObject([
      { fromId: 'card-q', toId: 'card-t', type: 'wikilink' },
    ]);
  });

  it.each([
    ['a missing card', 'ghost', 1],
    ['a question that does not exist', 'card-q', 5],
  ])('changes nothing for %s', (_name, cardId, n) => {
    expect(countPublications(useCardStore, () => answerQuestionOnCard(cardId, n, 'card-t'))).toBe(0);
  });
});
