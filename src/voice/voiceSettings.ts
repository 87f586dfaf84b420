// The voice input settings, kept in local storage and read fresh at each transcription.
import { create } from 'zustand';

export interface VoiceSettings {
  voiceModel: string;
  voiceLanguage: string;
  voiceVocabulary: string;
  voicePolish: boolean;
}

export const VOICE_SETTINGS_KEY = 'vellora.voiceSettings';
export const DEFAULT_VOICE_MODEL = 'whisper-1';
const DEFAULTS: VoiceSettings = {
  voiceModel: DEFAULT_VOICE_MODEL,
  voiceLanguage: 'zh',
  voiceVocabulary: '',
  voicePolish: true,
};

/** Each stored field of the right type is taken, the rest fall back to their defaults. */
export function parseVoiceSettings(raw: string | null): VoiceSettings {
  let stored: unknown;
  try {
    stored = raw === null ? null : JSON.parse(raw);
  } catch {
    stored = null;
  }
  if (typeof stored !== 'object' || stored === null) return { ...DEFAULTS };
  const s = stored as Record<string, unknown>;
  return {
    voiceModel: typeof s.voiceModel === 'string' && s.voiceModel.trim() !== '' ? s.voiceModel : DEFAULTS.voiceModel,
    voiceLanguage: typeof s.voiceLanguage === 'string' ? s.voiceLanguage : DEFAULTS.voiceLanguage,
    voiceVocabulary: typeof s.voiceVocabulary === 'string' ? s.voiceVocabulary : DEFAULTS.voiceVocabulary,
    voicePolish: typeof s.voicePolish === 'boolean' ? s.voicePolish : DEFAULTS.voicePolish,
  };
}

function readStored(): string | null {
  try {
    return globalThis.localStorage?.getItem(VOICE_SETTINGS_KEY) ?? null;
  } catch {
    return null;
  }
}

interface VoiceSettingsState extends VoiceSettings {
  update(patch: Partial<VoiceSettings>): void;
}

export const useVoiceSettings = create<VoiceSettingsState>()((set, get) => ({
  ...parseVoiceSettings(readStored()),
  update(patch) {
    set(patch);
    const { voiceModel, voiceLanguage, voiceVocabulary, voicePolish } = get();
    try {
      localStorage.setItem(
        VOICE_SETTINGS_KEY,
        JSON.stringify({ voiceModel, voiceLanguage, voiceVocabulary, voicePolish }),
      );
    } catch {
      // A full or missing storage keeps the settings for this session only.
    }
  },
}));

export function getVoiceSettings(): VoiceSettings {
  const { voiceModel, voiceLanguage, voiceVocabulary, voicePolish } = useVoiceSettings.getState();
  return { voiceModel, voiceLanguage, voiceVocabulary, voicePolish };
}
