// Stand-ins for services whose own modules have not landed yet. Each reports that it could not act,
// never a silent success; importers switch to the real module when it arrives.
import type { SVGProps } from 'react';
import { create } from 'zustand';
import { appToast } from './ui';

export interface OpResult {
  ok: boolean;
  count?: number;
  reason?: string;
  needReload?: boolean;
}

const NOT_READY = '這個版本還沒有這項功能';

export async function exportBackup(): Promise<OpResult> {
  return { ok: false, reason: NOT_READY };
}

export async function importBackup(): Promise<OpResult> {
  return { ok: false, reason: NOT_READY };
}

export async function copyCombinedCards(ids: readonly string[]): Promise<OpResult> {
  return ids.length === 0
    ? { ok: false, count: 0, reason: '沒有選取卡片' }
    : { ok: false, count: 0, reason: NOT_READY };
}

type VoicePhase = 'idle' | 'recording' | 'transcribing' | 'polishing';

export const useVoiceStore = {
  getState: () => ({
    phase: 'idle' as VoicePhase,
    cardId: null as string | null,
    start: (_cardId: string | null) => appToast(`語音輸入沒有完成(${NOT_READY})`, 'error'),
    stopAndTranscribe: () => {},
  }),
};

export function voiceCardNow(): string | null {
  return null;
}

export function AiProviderSettings() {
  return <p className="vellora-import-hint">{NOT_READY}</p>;
}

export const isMac = /mac/i.test(globalThis.navigator?.platform || globalThis.navigator?.userAgent || '');

type IconProps = SVGProps<SVGSVGElement>;

function icon(size: number, stroke: number, body: React.ReactNode, filled = false) {
  return function Icon(props: IconProps) {
    return (
      <svg
        width={size}
        height={size}
        viewBox="0 0 24 24"
        fill={filled ? 'currentColor' : 'none'}
        stroke={filled ? 'none' : 'currentColor'}
        strokeWidth={stroke}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
        {...props}
      >
        {body}
      </svg>
    );
  };
}

export const IconSidebar = icon(
  16,
  1.8,
  <>
    <rect x="3" y="4" width="18" height="16" rx="3" />
    <path d="M9 4v16" />
  </>,
);
export const IconPlus = icon(16, 1.8, <path d="M12 5v14M5 12h14" />);
export const IconMinus = icon(16, 1.8, <path d="M5 12h14" />);
export const IconTimeMachine = icon(
  16,
  1.8,
  <>
    <path d="M3 12a9 9 0 1 0 3-6.7L3 8" />
    <path d="M3 3v5h5M12 7v5l3 2" />
  </>,
);
export const IconFolder = icon(
  16,
  1.8,
  <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />,
);
export const IconKeyboard = icon(
  16,
  1.8,
  <>
    <rect x="2" y="6" width="20" height="12" rx="2" />
    <path d="M6 10h.01M10 10h.01M14 10h.01M18 10h.01M7 14h10" />
  </>,
);
export const IconBook = icon(16, 1.8, <path d="M4 19V5a2 2 0 0 1 2-2h14v16H6a2 2 0 0 0-2 2 2 2 0 0 0 2 2h14" />);
export const IconAppearance = icon(
  16,
  1.8,
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 3a9 9 0 0 1 0 18z" fill="currentColor" />
  </>,
);
export const IconMore = icon(
  14,
  2,
  <>
    <circle cx="5" cy="12" r="1.8" />
    <circle cx="12" cy="12" r="1.8" />
    <circle cx="19" cy="12" r="1.8" />
  </>,
  true,
);
export const IconAi = icon(
  14,
  2,
  <>
    <path d="M21 12a8 8 0 0 1-11.6 7.1L4 20l1-4.6A8 8 0 1 1 21 12z" />
    <path d="M12 8l1 3 3 1-3 1-1 3-1-3-3-1 3-1z" />
  </>,
);
export const IconGear = icon(
  14,
  2,
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1z" />
  </>,
);

type ThemePref = 'system' | 'light' | 'dark';

export const useThemeStore = create<{
  pref: ThemePref;
  resolved: 'light' | 'dark';
  setPref(pref: ThemePref): void;
}>()((set) => ({
  pref: 'system',
  resolved: 'light',
  setPref: (pref) => set({ pref, resolved: pref === 'dark' ? 'dark' : 'light' }),
}));

export const useAccentStore = create<{
  pref: 'system' | 'brand';
  system: object | null;
  current: object | null;
  setPref(pref: 'system' | 'brand'): void;
}>()((set) => ({ pref: 'brand', system: null, current: null, setPref: (pref) => set({ pref }) }));
