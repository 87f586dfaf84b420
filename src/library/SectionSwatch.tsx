// A section colour: the colours are the sections' own, so they stand here and not in the tokens.
import { colorName } from '../lib';

export function SectionSwatch(p: { color: string; size: number; current: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className={p.current ? 'vellora-section-swatch is-current' : 'vellora-section-swatch'}
      title={colorName(p.color)}
      style={{
        width: p.size,
        height: p.size,
        borderRadius: 6,
        background: p.color,
        border: p.current ? '2px solid #0f0f17' : '1px solid #e8e8ed',
      }}
      onClick={p.onClick}
    />
  );
}
