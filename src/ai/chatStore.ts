// The assistant's conversations, in memory only: gone when the page reloads. Every change publishes
// new records, so subscribers tell what changed by identity.
import { create } from 'zustand';
import { cutUnits } from '../lib';

export type ConversationScope =
  { kind: 'global' } | { kind: 'card'; cardId: string } | { kind: 'multi'; cardIds: readonly string[] };

export interface ChatMessage {
  readonly id: string;
  readonly role: 'user' | 'assistant';
  readonly content: string;
  readonly citedCardIds: readonly string[];
  readonly createdAt: number;
  readonly streaming?: boolean;
  readonly error?: string;
}

export interface Conversation {
  readonly id: string;
  readonly title: string;
  readonly scope: ConversationScope;
  readonly messages: readonly ChatMessage[];
  readonly createdAt: number;
  readonly updatedAt: number;
}

export const NEW_CONVERSATION_TITLE = '新對話';
const TITLE_MAX = 30;

/** The first line that holds more than blanks, trimmed and cut to 30 units with an ellipsis. */
export function titleFromFirst(text: string): string {
  const line = text.split('\n').find((candidate) => candidate.trim() !== '');
  if (line === undefined) return NEW_CONVERSATION_TITLE;
  const trimmed = line.trim();
  return trimmed.length > TITLE_MAX ? cutUnits(trimmed, TITLE_MAX) + '…' : trimmed;
}

export function newChatMessage(role: ChatMessage['role'], content: string, streaming = false): ChatMessage {
  const message: ChatMessage = { id: crypto.randomUUID(), role, content, citedCardIds: [], createdAt: Date.now() };
  return streaming ? { ...message, streaming: true } : message;
}

interface ChatState {
  conversations: ReadonlyMap<string, Conversation>;
  activeId: string | null;
  newConversation(scope: ConversationScope): string;
  setActive(id: string | null): void;
  deleteConversation(id: string): void;
  addMessage(convId: string, message: ChatMessage): void;
  appendChunk(convId: string, messageId: string, piece: string): void;
  finalizeMessage(convId: string, messageId: string, patch: { citedCardIds?: readonly string[]; error?: string }): void;
}

export const useChatStore = create<ChatState>()((set, get) => {
  const replaceConversation = (conv: Conversation) => {
    const conversations = new Map(get().conversations);
    conversations.set(conv.id, conv);
    set({ conversations });
  };

  const changeMessage = (convId: string, messageId: string, change: (message: ChatMessage) => ChatMessage) => {
    const conv = get().conversations.get(convId);
    const index = conv?.messages.findIndex((message) => message.id === messageId) ?? -1;
    const message = conv?.messages[index];
    if (!conv || !message) return;
    const messages = [...conv.messages];
    messages[index] = change(message);
    replaceConversation({ ...conv, messages, updatedAt: Date.now() });
  };

  return {
    conversations: new Map(),
    activeId: null,
    newConversation(scope) {
      const now = Date.now();
      const conv: Conversation = {
        id: crypto.randomUUID(),
        title: NEW_CONVERSATION_TITLE,
        scope,
        messages: [],
        createdAt: now,
        updatedAt: now,
      };
      const conversations = new Map(get().conversations);
      conversations.set(conv.id, conv);
      set({ conversations, activeId: conv.id });
      return conv.id;
    },
    setActive(id) {
      set({ activeId: id });
    },
    deleteConversation(id) {
      if (!get().conversations.has(id)) return;
      const conversations = new Map(get().conversations);
      conversations.delete(id);
      set({ conversations, activeId: get().activeId === id ? null : get().activeId });
    },
    addMessage(convId, message) {
      const conv = get().conversations.get(convId);
      if (!conv) return;
      const title =
        conv.messages.length === 0 && message.role === 'user' ? titleFromFirst(message.content) : conv.title;
      replaceConversation({ ...conv, title, messages: [...conv.messages, message], updatedAt: Date.now() });
    },
    appendChunk(convId, messageId, piece) {
      changeMessage(convId, messageId, (message) => ({ ...message, content: message.content + piece }));
    },
    finalizeMessage(convId, messageId, patch) {
      changeMessage(convId, messageId, (message) => ({
        ...message,
        streaming: false,
        ...(patch.citedCardIds ? { citedCardIds: patch.citedCardIds } : {}),
        ...(patch.error !== undefined ? { error: patch.error } : {}),
      }));
    },
  };
});
