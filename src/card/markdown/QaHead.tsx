import type { CSSProperties, HTMLAttributes } from 'react';

export interface QaHeadProps extends HTMLAttributes<HTMLDivElement> {
  total: number;
  done: number;
  resizing?: boolean;
  /** Shows the drag handle the editor resizes the question pane with. */
  grip?: boolean;
}

export function QaHead({ total, done, resizing = false, grip = false, className, ...rest }: QaHeadProps) {
  const percent = total > 0 ? Math.round((done / total) * 100) : 0;
  const classes = ['vellora-qa-head', resizing && 'is-resizing', className].filter(Boolean).join(' ');
  return (
    <div {...rest} className={classes}>
      <span>問題</span>
      <span className="vellora-qa-bar" aria-hidden="true" style={{ '--qa-pct': `${percent}%` } as CSSProperties} />
      <span className="vellora-qa-count">
        {done} / {total}
      </span>
      {grip && <span className="vellora-source-grip" aria-hidden="true" />}
    </div>
  );
}
