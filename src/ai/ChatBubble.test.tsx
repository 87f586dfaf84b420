// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { useAiSettings } from './aiSettings';
import { TIMED_OUT } from './askAi';
import { askQuestion } from './askQuestion';
import { Bubble } from './ChatBubble';
import { useChatStore } from './chatStore';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('keeps the text of an answer the watchdog ended, with the failure under it', async () => {
  useAiSettings
    .getState()
    .update({ provider: 'openai', openaiBaseUrl: 'http://127.0.0.1:9/v1', openaiApiKey: 'k', openaiModel: 'm' });
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  // An endpoint that sends one piece and then falls silent; like fetch, an abort fails the pending read.
  vi.spyOn(globalThis, 'fetch').mockImplementationOnce(async (_url, init) => {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        const piece = `data: ${JSON.stringify({ choices: [{ delta: { content: '停住前的半句' } }] })}\n\n`;
        controller.enqueue(new TextEncoder().encode(piece));
        init?.signal?.addEventListener('abort', () => controller.error(new Error('aborted')));
      },
    });
    return new Response(body, { headers: { 'Content-Type': 'text/event-stream' } });
  });
  const convId = useChatStore.getState().newConversation({ kind: 'global' });
  const asked = askQuestion(convId, { kind: 'global' }, '問題');
  await vi.advanceTimersByTimeAsync(180_000);
  await expect(asked).resolves.toBe(TIMED_OUT);

  const answer = useChatStore.getState().conversations.get(convId)!.messages[1]!;
  const { container } = render(<Bubble message={answer} />);
  expect(container.querySelector('.vellora-askai-msg-body')?.textContent).toBe(`停住前的半句${TIMED_OUT}`);
  // Nothing offers to save or copy a broken answer.
  expect(container.querySelector('.vellora-askai-msg-actions')).toBeNull();
});
