// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EditorErrorBoundary } from './EditorErrorBoundary';

afterEach(cleanup);

let failing = true;
function Editor() {
  if (failing) throw new Error('bundle missing');
  return <div data-card-editor="">editor</div>;
}

describe('editor error boundary', () => {
  it('shows the failure with a retry that renders the editor again, and logs the card', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    failing = true;
    const { container } = render(
      <EditorErrorBoundary cardId="c1">
        <Editor />
      </EditorErrorBoundary>,
    );
    const failure = container.querySelector('.vellora-card-body');
    expect(failure?.textContent).toBe('編輯器無法載入這張卡 — bundle missing重試');
    expect(log.mock.calls.some((call) => call[0] === '[EditorErrorBoundary]' && call[1] === 'c1')).toBe(true);
    failing = false;
    fireEvent.click(container.querySelector('button')!);
    expect(container.querySelector('[data-card-editor]')?.textContent).toBe('editor');
    log.mockRestore();
  });

  it('clears the failure when given another card', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    failing = true;
    const view = render(
      <EditorErrorBoundary cardId="c1">
        <Editor />
      </EditorErrorBoundary>,
    );
    failing = false;
    view.rerender(
      <EditorErrorBoundary cardId="c2">
        <Editor />
      </EditorErrorBoundary>,
    );
    expect(view.container.querySelector('[data-card-editor]')).not.toBeNull();
    log.mockRestore();
  });
});
