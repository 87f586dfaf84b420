// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { searchCardsFulltext, worldPointAt } from '../../card';
import { useCardStore } from '../../store';
import { makeCard, resetStores } from '../../store/testFixtures';
import { startPage } from './startPage';

afterEach(() => {
  resetStores();
  document.body.replaceChildren();
});

describe('startPage', () => {
  it('hands the editor the full-text search and the board mapping, and its stop takes them back', () => {
    const page = startPage();
    const board = document.createElement('div');
    board.className = 'vellora-canvas';
    document.body.append(board);
    useCardStore.getState().hydrate([makeCard('a', '# Zettelkasten method')], []);
    expect(searchCardsFulltext('zettelkasten', 5).map((hit) => hit.id)).toEqual(['a']);
    expect(worldPointAt(10, 10)).not.toBeNull();

    page.stop();
    expect(searchCardsFulltext('zettelkasten', 5)).toEqual([]);
    expect(worldPointAt(10, 10)).toBeNull();
  });
});
