// @vitest-environment happy-dom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useDialogStore } from '../lib';
import { useCardStore } from '../store';
import { registerActiveEditorInsert, unregisterActiveEditorInsert, useEditingStore } from '../session';
import { makeCard, makePlacement, resetStores } from '../store/testFixtures';
import { useVoiceSettings } from './voiceSettings';
import { CARD_GONE, PERMISSION_REFUSED, POLISH_CANCELLED, TOO_SHORT, useVoiceStore } from './voiceStore';

const mic = vi.hoisted(() => ({
  startError: null as Error | null,
  durationMs: 2000,
  cancelled: 0,
}));
const work = vi.hoisted(() => ({
  transcribe: vi.fn<(blob: Blob, type: string, signal: AbortSignal) => Promise<string>>(),
  polish: vi.fn<(raw: string, signal: AbortSignal) => Promise<string>>(),
  transcriptionNotReady: vi.fn<() => string | null>(),
}));

vi.mock('./recorder', () => ({
  VoiceRecorder: class {
    async start() {
      if (mic.startError) throw mic.startError;
    }
    async stop() {
      return { blob: new Blob(['a']), mimeType: 'audio/webm', durationMs: mic.durationMs };
    }
    cancel() {
      mic.cancelled++;
    }
    elapsedMs() {
      return 0;
    }
    level() {
      return 0;
    }
  },
}));
vi.mock('./transcribe', () => work);

const voice = () => useVoiceStore.getState();
const toasts = () => useDialogStore.getState().toasts.map((t) => [t.kind, t.message]);

/** Records and stops, resolving once the run has ended. */
async function dictate(cardId: string | null) {
  await voice().start(cardId);
  await voice().stopAndTranscribe();
}

beforeEach(() => {
  resetStores();
  useDialogStore.setState({ toasts: [] });
  Object.assign(mic, { startError: null, durationMs: 2000, cancelled: 0 });
  work.transcribe.mockReset().mockResolvedValue('逐字稿');
  work.polish.mockReset().mockImplementation(async (raw) => `${raw}。`);
  work.transcriptionNotReady.mockReset().mockReturnValue(null);
  useVoiceSettings.getState().update({ voicePolish: true });
  useCardStore.getState().addCard(makeCard('C', '# 卡\n內容'), makePlacement('C'));
});

describe('delivering the text', () => {
  it('makes a new card with an empty title when no card is the target', async () => {
    await dictate(null);
    const made = [...useCardStore.getState().cards.values()].find((c) => c.id !== 'C');
    expect(made?.md).toBe('# \n逐字稿。');
    expect(useEditingStore.getState()).toMatchObject({ editingCardId: made?.id, caretAtTitle: true });
    expect(toasts()).toEqual([]);
    expect(voice().phase).toBe('idle');
  });

  it('adds to the notes of a card not being edited, without tidying when turned off', async () => {
    useVoiceSettings.getState().update({ voicePolish: false });
    await dictate('C');
    expect(useCardStore.getState().cards.get('C')?.md).toBe('# 卡\n內容\n逐字稿');
    expect(work.polish).not.toHaveBeenCalled();
    expect(toasts()).toEqual([['info', '已經加進卡片的筆記區']]);
  });

  it('inserts into the open editor of the target card', async () => {
    const insert = vi.fn();
    registerActiveEditorInsert('C', insert);
    await dictate('C');
    unregisterActiveEditorInsert(insert);
    expect(insert).toHaveBeenCalledWith('逐字稿。');
    expect(useCardStore.getState().cards.get('C')?.md).toBe('# 卡\n內容');
  });

  it('tells when the card went away meanwhile', async () => {
    await voice().start('C');
    useCardStore.getState().removeCard('C');
    await voice().stopAndTranscribe();
    expect(toasts()).toEqual([['error', CARD_GONE]]);
    expect(useCardStore.getState().cards.size).toBe(0);
  });
});

describe('failures and cancelling', () => {
  it.each([
    ['refused permission', Object.assign(new Error('denied'), { name: 'NotAllowedError' }), PERMISSION_REFUSED],
    ['no device', Object.assign(new Error('找不到裝置'), { name: 'NotFoundError' }), '開不了麥克風:找不到裝置'],
  ])('%s keeps the phase idle', async (_name, error, message) => {
    mic.startError = error;
    await voice().start(null);
    expect(voice().phase).toBe('idle');
    expect(toasts()).toEqual([['error', message]]);
  });

  it('sends nothing for a recording under 600 ms', async () => {
    mic.durationMs = 500;
    await dictate('C');
    expect(work.transcribe).not.toHaveBeenCalled();
    expect(toasts()).toEqual([['error', TOO_SHORT]]);
  });

  it('shows the transcription failure and delivers nothing', async () => {
    work.transcribe.mockRejectedValue(new Error('轉錄失敗(401):bad key'));
    await dictate('C');
    expect(toasts()).toEqual([['error', '轉錄失敗(401):bad key']]);
    expect(useCardStore.getState().cards.get('C')?.md).toBe('# 卡\n內容');
  });

  it('"取消" while tidying keeps the raw transcript: the words are delivered untidied', async () => {
    // A tidying that would still answer after the abort must not win over the raw text.
    work.polish.mockImplementation(
      (raw, signal) => new Promise((resolve) => signal.addEventListener('abort', () => resolve(`${raw}(整理過)`))),
    );
    await voice().start('C');
    const run = voice().stopAndTranscribe();
    await vi.waitFor(() => expect(voice().phase).toBe('polishing'), { timeout: 10_000 });
    voice().cancel();
    expect(voice().phase).toBe('idle');
    await run;
    expect(useCardStore.getState().cards.get('C')?.md).toContain('逐字稿');
    expect(useCardStore.getState().cards.get('C')?.md).not.toContain('整理過');
    expect(toasts()).toContainEqual(['info', POLISH_CANCELLED]);
  });

  it('says what is missing before recording starts, and opens no microphone', async () => {
    work.transcriptionNotReady.mockReturnValue('語音轉文字需要 API Key');
    await voice().start('C');
    expect(voice().phase).toBe('idle');
    expect(toasts()).toEqual([['error', '語音轉文字需要 API Key']]);
    await voice().stopAndTranscribe();
    expect(work.transcribe).not.toHaveBeenCalled();
  });

  it('"丟掉" drops the recording, sends nothing and ignores starts while busy', async () => {
    await voice().start('C');
    await voice().start(null);
    expect(voice().cardId).toBe('C');
    voice().cancel();
    expect(mic.cancelled).toBe(1);
    await voice().stopAndTranscribe();
    expect(work.transcribe).not.toHaveBeenCalled();
    expect(voice().phase).toBe('idle');
  });
});
