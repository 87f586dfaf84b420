import { beforeEach, describe, expect, it } from 'vitest';
import { newChatMessage, titleFromFirst, useChatStore } from './chatStore';
import { findOrCreateConv, multiKey } from './conversationScope';

const chat = () => useChatStore.getState();
const conv = (id: string) => chat().conversations.get(id)!;

beforeEach(() => useChatStore.setState({ conversations: new Map(), activeId: null }));

describe('conversation titles', () => {
  it.each([
    ['\n  \n  第一行  \n第二行', '第一行'],
    ['字'.repeat(30), '字'.repeat(30)],
    ['字'.repeat(31), '字'.repeat(30) + '…'],
    ['字'.repeat(29) + '😀', '字'.repeat(29) + '…'],
    [' \n\t\n', '新對話'],
  ])('%j → %j', (text, title) => {
    expect(titleFromFirst(text)).toBe(title);
  });

  it('takes the title from a first user message only', () => {
    const asked = chat().newConversation({ kind: 'global' });
    chat().addMessage(asked, newChatMessage('user', '什麼是卡片盒?\n細節'));
    chat().addMessage(asked, newChatMessage('user', '另一題'));
    expect(conv(asked).title).toBe('什麼是卡片盒?');

    const answeredFirst = chat().newConversation({ kind: 'card', cardId: 'a' });
    chat().addMessage(answeredFirst, newChatMessage('assistant', '答'));
    chat().addMessage(answeredFirst, newChatMessage('user', '問'));
    expect(conv(answeredFirst).title).toBe('新對話');
  });
});

describe('streaming an answer', () => {
  it('appends pieces, finalises with citations or an error, and publishes new records each time', () => {
    const id = chat().newConversation({ kind: 'global' });
    const answer = newChatMessage('assistant', '', true);
    chat().addMessage(id, answer);
    const before = chat().conversations;
    const beforeConv = conv(id);

    chat().appendChunk(id, answer.id, '部分');
    expect(chat().conversations).not.toBe(before);
    expect(conv(id)).not.toBe(beforeConv);
    expect(beforeConv.messages[0]!.content).toBe('');

    chat().finalizeMessage(id, answer.id, {});
    expect(conv(id).messages[0]).toMatchObject({ content: '部分', streaming: false, citedCardIds: [] });
    chat().appendChunk(id, answer.id, '之後');
    chat().finalizeMessage(id, answer.id, { citedCardIds: ['c1'], error: '已取消' });
    expect(conv(id).messages[0]).toMatchObject({ content: '部分之後', citedCardIds: ['c1'], error: '已取消' });
  });

  it('changes and publishes nothing for unknown ids', () => {
    const id = chat().newConversation({ kind: 'global' });
    const snapshot = chat();
    chat().addMessage('nope', newChatMessage('user', 'q'));
    chat().appendChunk(id, 'nope', 'x');
    chat().finalizeMessage('nope', 'nope', {});
    chat().deleteConversation('nope');
    expect(chat()).toBe(snapshot);
  });

  it('marks only streaming answers as streaming', () => {
    expect(newChatMessage('user', 'q')).not.toHaveProperty('streaming');
    expect(newChatMessage('assistant', '', true).streaming).toBe(true);
  });
});

describe('scopes', () => {
  it('keys a set of cards by its sorted ids', () => {
    expect(multiKey(['b', 'a', 'B'])).toBe('B|a|b');
  });

  it('finds one conversation per scope', () => {
    const global = findOrCreateConv({ kind: 'global' });
    expect(findOrCreateConv({ kind: 'global' })).toBe(global);

    const ab = findOrCreateConv({ kind: 'multi', cardIds: ['a', 'b'] });
    expect(findOrCreateConv({ kind: 'multi', cardIds: ['b', 'a'] })).toBe(ab);
    expect(findOrCreateConv({ kind: 'multi', cardIds: ['a', 'b', 'c'] })).not.toBe(ab);

    const cardA = findOrCreateConv({ kind: 'card', cardId: 'a' });
    expect(findOrCreateConv({ kind: 'multi', cardIds: ['a'] })).not.toBe(cardA);
    expect(findOrCreateConv({ kind: 'card', cardId: 'a' })).toBe(cardA);
    expect(chat().conversations.size).toBe(5);
  });

  it('clears the active conversation only when it is the one deleted', () => {
    const first = chat().newConversation({ kind: 'global' });
    const second = chat().newConversation({ kind: 'card', cardId: 'a' });
    chat().deleteConversation(first);
    expect(chat().activeId).toBe(second);
    chat().deleteConversation(second);
    expect(chat().activeId).toBeNull();
  });
});
