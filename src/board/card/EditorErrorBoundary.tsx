import { Component, type ErrorInfo, type ReactNode } from 'react';

interface Props {
  readonly cardId: string;
  readonly children: ReactNode;
}

interface State {
  readonly error: Error | null;
  readonly cardId: string;
}

/** Shows the failure in place of an editor that could not load or render; the card's text is untouched. */
export class EditorErrorBoundary extends Component<Props, State> {
  state: State = { error: null, cardId: this.props.cardId };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return props.cardId === state.cardId ? null : { cardId: props.cardId, error: null };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[EditorErrorBoundary]', this.props.cardId, error, info.componentStack);
  }

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div className="vellora-card-body vellora-editor-failed">
        編輯器無法載入這張卡 — {error.message}
        <br />
        <button type="button" className="vellora-editor-retry" onClick={() => this.setState({ error: null })}>
          重試
        </button>
      </div>
    );
  }
}
