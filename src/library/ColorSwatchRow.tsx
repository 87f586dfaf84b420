import { colorName, IconClose } from '../lib';

/** The card colours in swatch order; null is no colour. */
export const CARD_COLORS: readonly (string | null)[] = [
  null,
  '#8b5a71',
  '#c0665c',
  '#c99a4b',
  '#6f9066',
  '#5f84a3',
  '#7f6ea6',
  '#4a4a55',
];

export interface ColorSwatchRowProps {
  /** The colour marked as chosen; left out, none is marked. */
  readonly current?: string | null;
  readonly onPick: (color: string | null) => void;
  readonly className: string;
}

export function ColorSwatchRow({ current, onPick, className }: ColorSwatchRowProps) {
  return (
    <div className={className}>
      {CARD_COLORS.map((color) => (
        <button
          key={color ?? 'none'}
          type="button"
          className={
            current !== undefined && current === color ? 'vellora-color-swatch is-active' : 'vellora-color-swatch'
          }
          title={colorName(color)}
          style={
            color === null
              ? { background: 'transparent', border: '1px dashed #c8c8d0' }
              : { background: color, border: '1px solid rgba(0, 0, 0, 0.05)' }
          }
          onClick={() => onPick(color)}
        >
          {color === null && <IconClose className="vellora-color-swatch-none" width={10} height={10} />}
        </button>
      ))}
    </div>
  );
}
