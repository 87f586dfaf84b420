// One message of a conversation: the question as typed, the answer rendered as card text, and under
// a finished answer its actions and the cards it drew on.
import { memo, useEffect, useRef, useState } from 'react';
import { jumpToCard } from '../canvas';
import { GrowingMarkdownView } from '../card';
import { cutUnits, IconCheck, IconCopy, IconPin, IconWarning } from '../lib';
import { useCardStore } from '../store';
import type { ChatMessage } from './chatStore';
import { expandShortRefs } from './citations';
import { shortId } from './rag';

const COPIED_MS = 1200;
const CHIP_TITLE_MAX = 24;
const CHIP_TOOLTIP_MAX = 200;

/** A card's first line without its heading marks, cut; "(空白)" when nothing is left. */
export function chipTitle(md: string, max: number): string {
  const first = md.split('\n')[0] ?? '';
  const title = cutUnits(first.replace(/^#+\s*/, ''), max);
  return title === '' ? '(空白)' : title;
}

function CitationRow({ ids }: { ids: readonly string[] }) {
  const cards = useCardStore((s) => s.cards);
  const present = ids.flatMap((id) => cards.get(id) ?? []);
  if (present.length === 0) return null;
  return (
    <div className="vellora-askai-citations">
      <span className="vellora-askai-citations-label">引用:</span>
      {present.map((card) => (
        <button
          key={card.id}
          type="button"
          className="vellora-askai-cite-chip"
          title={cutUnits(card.md, CHIP_TOOLTIP_MAX)}
          onClick={() => jumpToCard(card.id)}
        >
          {`[${shortId(card.id)}] ${chipTitle(card.md, CHIP_TITLE_MAX)}`}
        </button>
      ))}
    </div>
  );
}

function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = () => {
    navigator.clipboard.writeText(text).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => {},
    );
  };
  return (
    <button type="button" className="vellora-askai-msg-action-btn" title="複製到剪貼簿" onClick={copy}>
      {copied ? <IconCheck /> : <IconCopy />}
      {copied ? '已複製' : '複製'}
    </button>
  );
}

export interface BubbleProps {
  message: ChatMessage;
  onSave?: () => void;
}

export const Bubble = memo(function Bubble({ message, onSave }: BubbleProps) {
  const isUser = message.role === 'user';
  const shown = isUser ? message.content : expandShortRefs(message.content, message.citedCardIds);
  const finished = !isUser && !message.error && !message.streaming && message.content.trim() !== '';
  return (
    <div className={`vellora-askai-msg ${isUser ? 'is-user' : 'is-assistant'}`}>
      <div className="vellora-askai-msg-role">{isUser ? '你' : 'AI'}</div>
      <div className="vellora-askai-msg-body">
        {isUser ? (
          <span className="vellora-askai-user-text">{shown}</span>
        ) : message.content === '' ? (
          message.streaming ? (
            <em className="vellora-askai-thinking">思考中…</em>
          ) : null
        ) : (
          <>
            <GrowingMarkdownView md={shown} />
            {message.streaming ? <span className="vellora-askai-cursor" /> : null}
          </>
        )}
        {/* A failed answer keeps what it had streamed, with the failure under it. */}
        {message.error !== undefined ? (
          <div className="vellora-askai-error-inline">
            <IconWarning />
            {message.error}
          </div>
        ) : null}
      </div>
      {finished ? (
        <div className="vellora-askai-msg-actions">
          {onSave ? (
            <button
              type="button"
              className="vellora-askai-msg-action-btn"
              title="把這則回答存成新卡片"
              onClick={onSave}
            >
              <IconPin /> 存成卡片
            </button>
          ) : null}
          <CopyButton text={shown} />
        </div>
      ) : null}
      {!isUser && !message.streaming && message.citedCardIds.length > 0 ? (
        <CitationRow ids={message.citedCardIds} />
      ) : null}
    </div>
  );
});
