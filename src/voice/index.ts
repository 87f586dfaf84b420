export { VoiceHud } from './VoiceHud';
export { VoiceSettingsPanel } from './VoiceSettingsPanel';
export { useVoiceSettings, type VoiceSettings } from './voiceSettings';
export { useVoiceStore, voiceCardNow } from './voiceStore';
