// Stand-ins for services whose own modules have not landed yet. Each reports that it could not act,
// never a silent success; importers switch to the real module when it arrives.
import { appToast } from '../lib/notify';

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
