// The side panel in which the user asks about one card, a selection or the whole box.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import {
  cutUnits,
  useResizableWidth,
  IconArrowUp,
  IconChevronRight,
  IconClose,
  IconNote,
  IconStop,
  IconPlus,
} from '../lib';
import { useCardStore, type Card } from '../store';
import { useUiStore } from '../session';
import { askQuestion } from './askQuestion';
import { useAskRuns } from './askRuns';
import { Bubble, chipTitle } from './ChatBubble';
import { useChatStore, type ChatMessage, type Conversation, type ConversationScope } from './chatStore';
import { findOrCreateConv, multiKey, sameScope } from './conversationScope';
import { aiUnavailableHint, isAiReady } from './readiness';
import { expandShortRefs } from './citations';
import { spawnAiCard } from './spawnAiCard';
import './aiPanel.css';

const MIN_WIDTH = 240;
const MAX_WIDTH = 720;
const SAVE_GAP_X = 120;
const SAVE_STEP_Y = 40;
const TITLE_MAX = 16;
const REF_MAX = 12;

function scopeOf(open: boolean, cardId: string | null, multiIds: readonly string[] | null): ConversationScope | null {
  if (multiIds && multiIds.length >= 2) return { kind: 'multi', cardIds: multiIds };
  if (cardId !== null) return { kind: 'card', cardId };
  return open ? { kind: 'global' } : null;
}

function scopeKey(scope: ConversationScope | null): string {
  if (!scope) return '';
  return scope.kind === 'global'
    ? 'global'
    : scope.kind === 'card'
      ? `card:${scope.cardId}`
      : `multi:${multiKey(scope.cardIds)}`;
}

function headerTitle(scope: ConversationScope, sources: readonly Card[]): string {
  if (scope.kind === 'multi') return `AI 助理 · ${sources.length} 張卡`;
  const card = sources[0];
  if (scope.kind === 'card' && card) {
    const first = card.md.split('\n')[0] ?? '';
    return `AI 助理 · ${cutUnits(first === '' ? '(空白卡)' : first, TITLE_MAX)}`;
  }
  return 'AI 助理';
}

function emptyText(scope: ConversationScope, n: number): string {
  if (scope.kind === 'multi') return `問 AI 關於這 ${n} 張卡片的任何問題。`;
  if (scope.kind === 'card') return '問 AI 關於這張卡的任何問題,這張卡的內容會一起當參考。';
  return '問 AI 任何問題。';
}

/** Where the k-th saved answer goes: right of the placed sources, 40 lower per earlier answer. */
export function savedAnswerPlacement(
  scope: ConversationScope,
  placements: ReadonlyMap<string, { x: number; y: number; width: number }>,
  k: number,
): { x: number; y: number } {
  const ids = scope.kind === 'multi' ? scope.cardIds : scope.kind === 'card' ? [scope.cardId] : [];
  const placed = ids.flatMap((id) => placements.get(id) ?? []);
  if (placed.length === 0) return { x: 0, y: SAVE_STEP_Y * k };
  const right = Math.max(...placed.map((p) => p.x + p.width));
  const top = Math.min(...placed.map((p) => p.y));
  return { x: right + SAVE_GAP_X, y: top + SAVE_STEP_Y * k };
}

function saveAnswer(conv: Conversation, message: ChatMessage): void {
  const scope = conv.scope;
  if (scope.kind === 'global') return;
  const { cards, placements } = useCardStore.getState();
  const answers = conv.messages.filter((m) => m.role === 'assistant');
  const k = answers.findIndex((m) => m.id === message.id);
  const sourceIds = scope.kind === 'card' ? [scope.cardId] : scope.cardIds.filter((id) => cards.has(id));
  spawnAiCard({
    md: expandShortRefs(message.content, message.citedCardIds),
    metadata:
      scope.kind === 'card'
        ? { aiSourceCardId: scope.cardId, aiConvId: conv.id, aiMsgId: message.id }
        : { aiSourceCardIds: sourceIds, aiConvId: conv.id, aiMsgId: message.id },
    sourceCardIds: [...sourceIds, ...message.citedCardIds].filter((id) => cards.has(id)),
    placement: savedAnswerPlacement(scope, placements, Math.max(0, k)),
  });
}

export function AiAssistantPanel() {
  const open = useUiStore((s) => s.aiPanelOpen);
  const cardId = useUiStore((s) => s.askAiCardId);
  const multiIds = useUiStore((s) => s.askAiMultiIds);
  const width = useUiStore((s) => s.aiPanelWidth);
  const cards = useCardStore((s) => s.cards);
  const conversations = useChatStore((s) => s.conversations);
  const runs = useAskRuns((s) => s.runs);
  const scope = scopeOf(open, cardId, multiIds);
  const key = scopeKey(scope);

  const [question, setQuestion] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [shownKey, setShownKey] = useState('');
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const threadRef = useRef<HTMLDivElement>(null);
  const keyRef = useRef(key);
  keyRef.current = key;

  // A new scope (opening counts) starts the composer clean.
  if (key !== shownKey) {
    setShownKey(key);
    if (key !== '') {
      setQuestion('');
      setError(null);
    }
  }

  const conv = scope ? [...conversations.values()].find((c) => sameScope(c.scope, scope)) : undefined;

  useEffect(() => {
    if (!scope) return;
    if (scope.kind !== 'global' && !useUiStore.getState().aiPanelOpen) useUiStore.getState().setAiPanelOpen(true);
    findOrCreateConv(scope);
    const focus = setTimeout(() => inputRef.current?.focus(), 0);
    return () => clearTimeout(focus);
    // The scope is fully named by its key.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, open]);

  const resizeStart = useResizableWidth({
    initial: width,
    min: MIN_WIDTH,
    max: MAX_WIDTH,
    side: 'right',
    onChange: (px) => useUiStore.getState().setAiPanelWidth(px),
  });

  const last = conv?.messages[conv.messages.length - 1];
  useLayoutEffect(() => {
    const thread = threadRef.current;
    if (thread) thread.scrollTop = thread.scrollHeight;
  }, [conv?.messages.length, last?.content]);

  if (!scope || !conv) return null;

  const sources =
    scope.kind === 'multi'
      ? scope.cardIds.flatMap((id) => cards.get(id) ?? [])
      : scope.kind === 'card'
        ? [cards.get(scope.cardId)].flatMap((c) => c ?? [])
        : [];
  const stop = runs.get(conv.id);
  const busy = stop !== undefined;

  const ask = () => {
    const text = question.trim();
    if (text === '' || busy) return;
    if (!isAiReady()) {
      setError(aiUnavailableHint());
      return;
    }
    setError(null);
    setQuestion('');
    const askedKey = key;
    void askQuestion(conv.id, scope, text).then((failure) => {
      if (failure !== null && keyRef.current === askedKey) setError(failure);
    });
  };

  const startOver = () => {
    useChatStore.getState().deleteConversation(conv.id);
    useChatStore.getState().newConversation(scope);
    setError(null);
    setTimeout(() => inputRef.current?.focus(), 0);
  };

  const removeRef = (id: string) => {
    const ui = useUiStore.getState();
    const rest = scope.kind === 'multi' ? scope.cardIds.filter((other) => other !== id) : [];
    if (rest.length >= 2) {
      ui.setAskAiMultiIds(rest);
    } else {
      ui.setAskAiCardId(null);
      ui.setAskAiMultiIds(null);
    }
  };

  const collapse = () => {
    const ui = useUiStore.getState();
    ui.setAskAiCardId(null);
    ui.setAskAiMultiIds(null);
    ui.setAiPanelOpen(false);
  };

  return (
    <aside className="vellora-ai-panel" style={{ width }} aria-label="AI 助理">
      <div
        className="vellora-side-resize-handle vellora-side-resize-handle-left"
        title="拖曳調整寬度"
        onPointerDown={resizeStart}
      />
      <div className="vellora-ai-panel-header">
        <button type="button" className="vellora-ai-panel-collapse" title="收合 (Ctrl+Shift+L)" onClick={collapse}>
          <IconChevronRight />
        </button>
        <span className="vellora-ai-panel-title">{headerTitle(scope, sources)}</span>
        <button type="button" className="vellora-ai-panel-newconv" title="開新對話" disabled={busy} onClick={startOver}>
          <IconPlus width={14} height={14} />
        </button>
      </div>
      <div className="vellora-ai-panel-thread" ref={threadRef}>
        {conv.messages.length === 0 ? (
          <p className="vellora-askai-empty">{emptyText(scope, sources.length)}</p>
        ) : (
          conv.messages.map((message) => (
            <Bubble
              key={message.id}
              message={message}
              onSave={
                message.role === 'assistant' && scope.kind !== 'global' ? () => saveAnswer(conv, message) : undefined
              }
            />
          ))
        )}
      </div>
      {error !== null ? <div className="vellora-askai-error">{error}</div> : null}
      <div className="vellora-ai-panel-composer">
        <textarea
          ref={inputRef}
          className="vellora-ai-panel-input"
          rows={2}
          placeholder="輸入問題…"
          value={question}
          disabled={busy}
          onChange={(e) => setQuestion(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !e.altKey) {
              // The frame's own Ctrl+Enter must not see this one.
              e.preventDefault();
              e.stopPropagation();
              ask();
            }
          }}
        />
        {scope.kind !== 'global' && sources.length > 0 ? (
          <div className="vellora-ai-panel-refs">
            {sources.map((card) => (
              <span key={card.id} className="vellora-ai-panel-ref-chip">
                <IconNote className="vellora-ai-panel-ref-icon" width={12} height={12} />
                {chipTitle(card.md, REF_MAX)}
                <button
                  type="button"
                  className="vellora-ai-panel-ref-remove"
                  title="移除引用"
                  onClick={() => removeRef(card.id)}
                >
                  <IconClose width={10} height={10} />
                </button>
              </span>
            ))}
          </div>
        ) : null}
        <div className="vellora-ai-panel-footer">
          {busy ? (
            <button
              type="button"
              className="primary vellora-ai-panel-send"
              title="停止生成"
              onClick={() => stop.abort()}
            >
              <IconStop />
            </button>
          ) : (
            <button
              type="button"
              className="primary vellora-ai-panel-send"
              title="送出 (Ctrl+Enter)"
              disabled={question.trim() === ''}
              onClick={ask}
            >
              <IconArrowUp />
            </button>
          )}
        </div>
      </div>
    </aside>
  );
}
