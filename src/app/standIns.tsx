// Stand-ins for voice input and the AI provider settings until their own modules land. Each reports
// that it could not act, never a silent success; importers switch to the real module when it arrives.
import { appToast } from '../lib/notify';

const NOT_READY = '這個版本還沒有這項功能';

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
