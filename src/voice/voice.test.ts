import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAiSettings } from '../ai';
import { levelOf, pickRecordingType, uploadName } from './recorder';
import { EMPTY_TRANSCRIPT, NO_KEY, NO_TRANSCRIPTION_ROUTE, NOT_JSON, transcribe } from './transcribe';
import { formatElapsed } from './VoiceHud';
import { parseVoiceSettings, useVoiceSettings } from './voiceSettings';

describe('recording type and upload name', () => {
  it.each([
    ['Chromium', ['audio/webm;codecs=opus', 'audio/webm'], 'audio/webm;codecs=opus', 'speech.webm'],
    ['WebM without Opus', ['audio/webm', 'audio/mp4'], 'audio/webm', 'speech.webm'],
    ['WebKitGTK on Debian 12', ['audio/mp4'], 'audio/mp4', 'speech.mp4'],
    ['Ogg only', ['audio/ogg;codecs=opus'], 'audio/ogg;codecs=opus', 'speech.ogg'],
  ])('%s', (_name, supported, type, name) => {
    expect(pickRecordingType((t) => supported.includes(t))).toBe(type);
    expect(uploadName(type)).toBe(name);
  });

  it('leaves the choice to the recorder when nothing listed is supported', () => {
    expect(pickRecordingType(() => false)).toBeUndefined();
    expect(uploadName('')).toBe('speech.webm');
  });
});

describe('level and elapsed time', () => {
  it.each([
    [[128, 128, 128], 0],
    [[128, 173, 128], 0.5],
    [[128, 38], 1],
    [[0, 255], 1],
  ])('samples %j give %f', (samples, level) => {
    expect(levelOf(new Uint8Array(samples))).toBeCloseTo(level);
  });

  it.each([
    [0, '0:00'],
    [7_999, '0:07'],
    [750_000, '12:30'],
    [6_000_000, '100:00'],
  ])('%i ms read %s', (ms, text) => {
    expect(formatElapsed(ms)).toBe(text);
  });
});

describe('stored voice settings', () => {
  const defaults = { voiceModel: 'whisper-1', voiceLanguage: 'zh', voiceVocabulary: '', voicePolish: true };
  it.each([
    ['nothing stored', null, defaults],
    ['unreadable', '{oops', defaults],
    ['wrong types', '{"voiceModel":3,"voiceLanguage":null,"voicePolish":"no"}', defaults],
    [
      'a blank model, an empty language',
      '{"voiceModel":"  ","voiceLanguage":"","voicePolish":false}',
      { ...defaults, voiceLanguage: '', voicePolish: false },
    ],
  ])('%s', (_name, raw, settings) => {
    expect(parseVoiceSettings(raw)).toEqual(settings);
  });
});

/** The form the endpoint reads from a request's body. */
const formOf = (init?: RequestInit) =>
  new Response(init?.body as BodyInit, { headers: new Headers(init?.headers) }).formData();

describe('transcription', () => {
  const fetchMock = vi.fn<(url: string, init?: RequestInit) => Promise<Response>>();
  const audio = new Blob(['voice'], { type: 'audio/webm' });
  const run = () => transcribe(audio, 'audio/webm;codecs=opus', new AbortController().signal);

  beforeEach(() => {
    fetchMock.mockReset();
    vi.stubGlobal('fetch', fetchMock);
    useAiSettings.getState().update({ openaiBaseUrl: 'http://endpoint.test/v1/', openaiApiKey: ' sk-1 ' });
    useVoiceSettings
      .getState()
      .update({ voiceModel: 'whisper-1', voiceLanguage: 'zh', voiceVocabulary: '', voicePolish: true });
  });
  afterEach(() => vi.unstubAllGlobals());

  it('sends file, model, language and prompt in order with the key', async () => {
    useVoiceSettings.getState().update({ voiceVocabulary: '  卡片盒  ' });
    fetchMock.mockResolvedValue(Response.json({ text: ' 你好 ' }));
    await expect(run()).resolves.toBe('你好');
    const [url, init] = fetchMock.mock.calls[0] ?? [];
    expect(url).toBe('http://endpoint.test/v1/audio/transcriptions');
    expect(new Headers(init?.headers).get('Authorization')).toBe('Bearer sk-1');
    const form = await formOf(init);
    expect([...form.keys()]).toEqual(['file', 'model', 'language', 'prompt']);
    const file = form.get('file') as File;
    expect([file.name, file.type, await file.text()]).toEqual(['speech.webm', 'audio/webm;codecs=opus', 'voice']);
    expect(form.get('prompt')).toBe('卡片盒');
  });

  it('leaves out an empty language and a blank vocabulary', async () => {
    useVoiceSettings.getState().update({ voiceLanguage: '', voiceVocabulary: '   ' });
    fetchMock.mockResolvedValue(Response.json({ text: 'x' }));
    await run();
    expect([...(await formOf(fetchMock.mock.calls[0]?.[1])).keys()]).toEqual(['file', 'model']);
  });

  it.each([
    [
      'a 401 with a long body',
      () => new Response('e'.repeat(500), { status: 401 }),
      `轉錄失敗(401):${'e'.repeat(200)}。API Key 被拒絕,請到「設定 → AI 供應商」檢查 API Key。`,
    ],
    [
      'a 404 page: the endpoint has no transcription',
      () =>
        new Response('<html><head><title>404 Not Found</title></head><body><h1>Not Found</h1></body></html>', {
          status: 404,
          headers: { 'Content-Type': 'text/html' },
        }),
      `轉錄失敗(404):網頁「404 Not Found」。${NO_TRANSCRIPTION_ROUTE}`,
    ],
    ['an empty text', () => Response.json({ text: '  ' }), EMPTY_TRANSCRIPT],
    ['no text field', () => Response.json({}), EMPTY_TRANSCRIPT],
    ['an HTML page', () => new Response('<html>502</html>'), NOT_JSON],
  ])('%s fails with its sentence', async (_name, answer, message) => {
    fetchMock.mockImplementation(async () => answer());
    await expect(run()).rejects.toThrow(message);
  });

  it.each([
    ['no key', { openaiApiKey: '  ' }, NO_KEY],
    ['a blank base address', { openaiBaseUrl: ' ' }, '尚未填 Base URL'],
  ])('%s fails before anything is sent', async (_name, patch, message) => {
    useAiSettings.getState().update(patch);
    await expect(run()).rejects.toThrow(message);
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
