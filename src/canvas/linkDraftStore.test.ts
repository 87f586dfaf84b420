import { beforeEach, describe, expect, it } from 'vitest';
import { countPublications } from '../session/testFixtures';
import { useLinkDraft } from './linkDraftStore';

const draft = () => useLinkDraft.getState();

beforeEach(() => {
  draft().end();
});

describe('link draft store', () => {
  it('runs a draft from start to end, handing back its source and callback', () => {
    const onDrop = () => {};
    draft().start('sec-1', 'section', 10, 20);
    draft().setOnDrop(onDrop);
    draft().move(30, 40);
    draft().setHoverTarget('card-x', 'card');
    expect(draft()).toMatchObject({ toX: 30, toY: 40, hoverTargetId: 'card-x', hoverTargetKind: 'card' });
    expect(draft().end()).toEqual({ id: 'sec-1', kind: 'section', onDrop });
    expect(draft()).toMatchObject({ fromId: null, hoverTargetId: null, onDrop: null });
    expect(draft().end()).toBeNull();
  });

  it('publishes a hover target or a move only when it changes', () => {
    draft().start('card-a', 'card', 0, 0);
    draft().setHoverTarget('card-b', 'card');
    expect(countPublications(useLinkDraft, () => draft().setHoverTarget('card-b', 'card'))).toBe(0);
    expect(countPublications(useLinkDraft, () => draft().move(0, 0))).toBe(0);
  });

  it('a new draft starts without the previous callback', () => {
    draft().start('card-a', 'card', 0, 0);
    draft().setOnDrop(() => {});
    draft().start('card-b', 'card', 0, 0);
    expect(draft().onDrop).toBeNull();
  });
});
