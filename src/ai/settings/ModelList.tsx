// The endpoint's models, one per row; only the rows in view are drawn, so a list of 100,000 ids
// opens as fast as one of ten.
import { useRef } from 'react';
import { rowWindow, useScrollView } from '../../lib';

const ROW_H = 28;
const MAX_ROWS_SHOWN = 8;

export function ModelList({
  ids,
  chosen,
  onPick,
}: {
  ids: readonly string[];
  chosen: string;
  onPick(id: string): void;
}) {
  const box = useRef<HTMLDivElement>(null);
  const view = useScrollView(box);
  const { first, last } = rowWindow(view, ids.length, ROW_H);
  return (
    <div ref={box} className="vellora-ai-model-list" style={{ height: Math.min(ids.length, MAX_ROWS_SHOWN) * ROW_H }}>
      <div style={{ height: ids.length * ROW_H, position: 'relative' }}>
        {ids.slice(first, last).map((id, i) => (
          <button
            key={id}
            type="button"
            title={id}
            className={`vellora-ai-model-row${id === chosen ? ' is-active' : ''}`}
            style={{ top: (first + i) * ROW_H, height: ROW_H }}
            onClick={() => onPick(id)}
          >
            {id}
          </button>
        ))}
      </div>
    </div>
  );
}
