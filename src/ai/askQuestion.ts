// One question of the assistant panel, from the user's message to the finished answer.
import { useCardStore } from '../store';
import { askAi } from './askAi';
import { useAskRuns } from './askRuns';
import { newChatMessage, useChatStore, type ConversationScope } from './chatStore';
import { buildChatPrompt, type SourceCardText } from './prompt';
import { retrieveContext, type RetrievedContext } from './rag';
import { CANCELLED } from './cliBridge';
import { textPerFrame } from '../lib';

/** The existing source cards of a scope, in the scope's order. */
export function sourceCardsOf(scope: ConversationScope): SourceCardText[] {
  const { cards } = useCardStore.getState();
  const ids = scope.kind === 'multi' ? scope.cardIds : scope.kind === 'card' ? [scope.cardId] : [];
  return ids.flatMap((id) => {
    const card = cards.get(id);
    return card ? [{ id, md: card.md }] : [];
  });
}

/** Resolves when the answer has ended; a failure's message is returned for the panel's error line. */
export async function askQuestion(convId: string, scope: ConversationScope, question: string): Promise<string | null> {
  const chat = useChatStore.getState();
  const runs = useAskRuns.getState();
  chat.addMessage(convId, newChatMessage('user', question));
  const answer = newChatMessage('assistant', '', true);
  chat.addMessage(convId, answer);
  const stop = runs.begin(convId);
  const pieces = textPerFrame((text) => useChatStore.getState().appendChunk(convId, answer.id, text));
  const sources = sourceCardsOf(scope);
  const sourceIds = scope.kind === 'card' ? [scope.cardId] : sources.map((card) => card.id);
  try {
    let context: RetrievedContext | undefined;
    try {
      context = await retrieveContext(question, { excludeIds: sourceIds });
    } catch {
      context = undefined;
    }
    const messages = useChatStore.getState().conversations.get(convId)?.messages ?? [];
    const prompt = buildChatPrompt({
      question,
      history: messages.slice(0, -2),
      context,
      ...(scope.kind === 'multi' ? { sourceCardsMd: sources } : {}),
      ...(scope.kind === 'card' && sources[0] ? { sourceCardMd: sources[0] } : {}),
    });
    if (stop.signal.aborted) throw new Error(CANCELLED);
    await askAi(prompt, pieces.add, { signal: stop.signal });
    pieces.flush();
    useChatStore.getState().finalizeMessage(convId, answer.id, {
      citedCardIds: context?.citations.map((c) => c.cardId) ?? [],
    });
    return null;
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    pieces.flush();
    useChatStore.getState().finalizeMessage(convId, answer.id, { error: message });
    return message;
  } finally {
    useAskRuns.getState().end(convId, stop);
  }
}
