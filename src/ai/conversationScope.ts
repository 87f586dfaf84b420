// One conversation per scope: the whole box, one card, or a set of cards in any order.
import { useChatStore, type ConversationScope } from './chatStore';

/** The key of a set of cards: ids sorted by code units and joined with "|". */
export function multiKey(cardIds: readonly string[]): string {
  return [...cardIds].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0)).join('|');
}

export function sameScope(a: ConversationScope, b: ConversationScope): boolean {
  if (a.kind === 'global' || b.kind === 'global') return a.kind === b.kind;
  if (a.kind === 'card') return b.kind === 'card' && a.cardId === b.cardId;
  return b.kind === 'multi' && multiKey(a.cardIds) === multiKey(b.cardIds);
}

/** The id of the scope's conversation, created when there is none yet. */
export function findOrCreateConv(scope: ConversationScope): string {
  const store = useChatStore.getState();
  for (const conv of store.conversations.values()) {
    if (sameScope(conv.scope, scope)) return conv.id;
  }
  return store.newConversation(scope);
}
