import { Fragment } from 'react';
import { shortcutGroups } from '../hotkeys/shortcutTable';
import { isMac } from '../../platform';
import { useUiStore, type WheelMode } from '../../session';

const WHEEL_MODES: ReadonlyArray<readonly [WheelMode, string]> = [
  ['auto', '自動(滑鼠滾輪縮放、觸控板雙指平移)'],
  ['zoom', '一律縮放'],
  ['pan', '一律平移'],
];

export function ShortcutsSettings() {
  const wheelMode = useUiStore((s) => s.wheelMode);
  return (
    <div className="vellora-shortcuts-body">
      {!isMac && (
        <section className="vellora-shortcuts-group">
          <h3>滾輪動作</h3>
          <select
            className="vellora-settings-field"
            aria-label="滾輪動作"
            value={wheelMode}
            onChange={(e) => useUiStore.getState().setWheelMode(e.target.value as WheelMode)}
          >
            {WHEEL_MODES.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </section>
      )}
      {shortcutGroups().map((group) => (
        <section key={group.title} className="vellora-shortcuts-group">
          <h3>{group.title}</h3>
          {group.rows.map((row) => (
            <div key={row.keys.join('+') + row.desc} className="vellora-shortcuts-row">
              <span className="keys">
                {row.keys.map((k, i) => (
                  <Fragment key={i}>
                    {i > 0 && <span className="plus">+</span>}
                    <kbd>{k}</kbd>
                  </Fragment>
                ))}
              </span>
              <span className="desc">{row.desc}</span>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}
