import type { RowIcon } from './slashItems';

/** A menu row's mark: its short text, or its icon drawn in the row's text colour. */
export function SlashIcon({ icon, className }: { icon: RowIcon; className?: string }) {
  const Icon = icon;
  return <span className={className}>{typeof Icon === 'string' ? Icon : <Icon />}</span>;
}
