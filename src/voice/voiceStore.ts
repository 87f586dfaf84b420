// The dictation flow: record, transcribe, tidy when asked, and deliver the text to its card.
import { create } from 'zustand';
import { createCardWithMd } from '../actions';
import { visibleCenterWorld } from '../canvas';
import { appToast } from '../lib';
import { useCardStore, writeAndSyncWikilinks } from '../store';
import { activeEditorCardId, insertIntoActiveEditor } from '../session';
import { appendToNotes } from './appendToNotes';
import { VoiceRecorder } from './recorder';
import { polish, transcribe, transcriptionNotReady } from './transcribe';
import { getVoiceSettings } from './voiceSettings';

export type VoicePhase = 'idle' | 'recording' | 'transcribing' | 'polishing';

export const MIN_RECORDING_MS = 600;
export const PERMISSION_REFUSED = '沒有麥克風權限:到系統設定把Tavik的麥克風打開,再試一次';
export const TOO_SHORT = '錄太短了,沒收到東西';
export const CARD_GONE = '那張卡已經不在了,轉好的文字沒地方放';
export const POLISH_CANCELLED = '已取消整理,放入原始逐字稿';
const CANCELLED = '已取消';

interface VoiceState {
  phase: VoicePhase;
  cardId: string | null;
  start(cardId: string | null): Promise<void>;
  stopAndTranscribe(): Promise<void>;
  cancel(): void;
}

let recorder: VoiceRecorder | null = null;
let controller: AbortController | null = null;
let opening = false;

function deliver(cardId: string | null, text: string): void {
  if (cardId === null) {
    const centre = visibleCenterWorld();
    createCardWithMd(centre.x, centre.y, `# \n${text}`);
    return;
  }
  if (activeEditorCardId() === cardId) {
    insertIntoActiveEditor(text);
    return;
  }
  const card = useCardStore.getState().cards.get(cardId);
  if (!card) {
    appToast(CARD_GONE, 'error');
    return;
  }
  writeAndSyncWikilinks(cardId, appendToNotes(card.md, text));
  appToast('已經加進卡片的筆記區');
}

export const useVoiceStore = create<VoiceState>()((set, get) => ({
  phase: 'idle',
  cardId: null,

  async start(cardId) {
    if (get().phase !== 'idle' || opening) return;
    // Said before recording, not after the user has spoken for a minute.
    const notReady = transcriptionNotReady();
    if (notReady !== null) {
      appToast(notReady, 'error');
      return;
    }
    opening = true;
    const next = new VoiceRecorder();
    try {
      await next.start();
    } catch (error) {
      const name = error instanceof Error ? error.name : '';
      const message = error instanceof Error ? error.message : String(error);
      appToast(name === 'NotAllowedError' ? PERMISSION_REFUSED : `開不了麥克風:${message}`, 'error');
      return;
    } finally {
      opening = false;
    }
    recorder = next;
    set({ phase: 'recording', cardId });
  },

  async stopAndTranscribe() {
    const current = recorder;
    if (!current || get().phase !== 'recording') return;
    const target = get().cardId;
    const run = new AbortController();
    controller = run;
    recorder = null;
    set({ phase: 'transcribing' });
    try {
      const recording = await current.stop();
      if (recording.durationMs < MIN_RECORDING_MS) {
        appToast(TOO_SHORT, 'error');
        return;
      }
      const raw = await transcribe(recording.blob, recording.mimeType, run.signal);
      let text = raw;
      if (getVoiceSettings().voicePolish) {
        if (controller === run) set({ phase: 'polishing' });
        text = await polish(raw, run.signal);
      }
      // "取消" once the transcript is in gives up the tidying only: the spoken words are kept as heard.
      if (run.signal.aborted) {
        deliver(target, raw);
        appToast(POLISH_CANCELLED);
        return;
      }
      deliver(target, text);
    } catch (error) {
      appToast(run.signal.aborted ? CANCELLED : error instanceof Error ? error.message : String(error), 'error');
    } finally {
      // A cancelled run ends by itself and leaves a later dictation's state alone.
      if (controller === run) {
        controller = null;
        set({ phase: 'idle' });
      }
    }
  },

  cancel() {
    recorder?.cancel();
    recorder = null;
    controller?.abort();
    controller = null;
    set({ phase: 'idle' });
  },
}));

/** Elapsed time and level of the running recording, or null when none records. */
export function sampleRecorder(): { elapsedMs: number; level: number } | null {
  return recorder ? { elapsedMs: recorder.elapsedMs(), level: recorder.level() } : null;
}

/** The card dictation would go to now: the one whose editor is open for insertion, or null. */
export function voiceCardNow(): string | null {
  return activeEditorCardId();
}
