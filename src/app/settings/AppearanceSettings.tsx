import { useId, type ReactNode } from 'react';
import {
  useAccentStore,
  useThemeStore,
  FULL_CARD_ZOOM_DEFAULT,
  FULL_CARD_ZOOM_OPTIONS,
  useUiStore,
} from '../../session';

interface Choice<T extends string> {
  value: T;
  title: string;
  sub: string;
}

const THEMES: Choice<'system' | 'light' | 'dark'>[] = [
  { value: 'system', title: '跟隨系統', sub: '桌面設成深色就深色,淺色就淺色' },
  { value: 'light', title: '淺色', sub: '一直用淺色' },
  { value: 'dark', title: '深色', sub: '一直用深色' },
];

const ACCENTS: Choice<'brand' | 'system'>[] = [
  { value: 'brand', title: 'Lirae', sub: '整個 app 都用Tavik的Lirae色' },
  { value: 'system', title: '跟隨桌面', sub: '按鈕、勾選、選取框改用桌面的強調色' },
];

/** A radio group of option cards, announced by its heading. */
function OptionGroup<T extends string>(props: {
  heading: string;
  choices: Choice<T>[];
  value: T;
  onChange: (value: T) => void;
  children?: ReactNode;
}) {
  const headingId = useId();
  return (
    <section className="vellora-settings-group">
      <h3 id={headingId}>{props.heading}</h3>
      <div className="vellora-settings-options" role="radiogroup" aria-labelledby={headingId}>
        {props.choices.map((choice) => (
          <label
            key={choice.value}
            className={choice.value === props.value ? 'vellora-settings-option is-active' : 'vellora-settings-option'}
          >
            <input
              type="radio"
              name={headingId}
              value={choice.value}
              checked={choice.value === props.value}
              onChange={() => props.onChange(choice.value)}
            />
            <span className="vellora-settings-option-title">{choice.title}</span>
            <span className="vellora-settings-option-sub">{choice.sub}</span>
          </label>
        ))}
      </div>
      {props.children}
    </section>
  );
}

function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%${zoom === FULL_CARD_ZOOM_DEFAULT ? '(預設)' : ''}`;
}

export function AppearanceSettings() {
  const theme = useThemeStore((s) => s.pref);
  const accent = useAccentStore();
  const fullCardZoom = useUiStore((s) => s.fullCardZoom);
  const standingIn = accent.pref === 'system' && accent.system !== null && accent.current === null;
  return (
    <div className="vellora-appearance">
      <OptionGroup heading="主題" choices={THEMES} value={theme} onChange={(v) => useThemeStore.getState().setPref(v)}>
        <p className="vellora-import-hint">
          Tavik 透過桌面入口(XDG Desktop Portal)跟著系統的淺色或深色偏好;系統的偏好在桌面環境的外觀設定裡,例如 GNOME
          的「設定 → 外觀」、KDE Plasma 的「系統設定 → 色彩與主題」。卡片的顏色在深色下會跟著換成深底的淡染。
        </p>
      </OptionGroup>
      {accent.system !== null && (
        <OptionGroup heading="強調色" choices={ACCENTS} value={accent.pref} onChange={accent.setPref}>
          <p className="vellora-import-hint">
            {standingIn
              ? '你在桌面選的強調色在這個主題下字會看不清楚,先用Lirae代替。'
              : '桌面的強調色在桌面環境的外觀設定裡,例如 GNOME 的「設定 → 外觀 → 強調色」。卡片裡的顏色、標題帶、logo 一直是Lirae。'}
          </p>
        </OptionGroup>
      )}
      <section className="vellora-settings-group">
        <h3>完整卡片</h3>
        <label className="vellora-settings-label">
          縮放到
          <select
            className="vellora-settings-field"
            value={String(fullCardZoom)}
            onChange={(e) => useUiStore.getState().setFullCardZoom(Number(e.target.value))}
          >
            {/* A stored value outside the list is shown as chosen nowhere, and nothing is written until the user picks. */}
            {!(FULL_CARD_ZOOM_OPTIONS as readonly number[]).includes(fullCardZoom) && (
              <option value={String(fullCardZoom)} hidden />
            )}
            {FULL_CARD_ZOOM_OPTIONS.map((zoom) => (
              <option key={zoom} value={String(zoom)}>
                {zoomLabel(zoom)}
              </option>
            ))}
          </select>
          以上,卡片顯示完整內容
        </label>
        <p className="vellora-import-hint">
          比這個比例小的時候,卡片只畫標題和灰線,平移比較順。比例設得越低,同一個畫面裡的完整卡片越多;卡片很多又擠在一起的地方,拖動白板可能會頓。
        </p>
      </section>
    </div>
  );
}
