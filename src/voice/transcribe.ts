// The recording sent to the endpoint's transcription, and the transcript tidied by the chosen engine.
import { getAiSettings, askAi, readCapped, sendRequest, transcriptionUrl, serverReason, statusFailure } from '../ai';
import { uploadName } from './recorder';
import { DEFAULT_VOICE_MODEL, getVoiceSettings } from './voiceSettings';

export const NO_KEY = '語音轉文字需要 API Key:到「設定 → AI 供應商」填一組';
export const NO_TRANSCRIPTION_ROUTE =
  '這個端點沒有語音轉文字(/audio/transcriptions),請改用有提供的服務,例如 OpenAI 或 Groq。';
export const NO_BASE = '語音轉文字需要 Base URL:到「設定 → AI 供應商」填 OpenAI 相容 API 的位址';
export const EMPTY_TRANSCRIPT = '轉錄回來是空的——可能整段沒收到聲音';
export const NOT_JSON = '轉錄的回應不是 JSON,請確認 Base URL 指向 API 端點';
const ERROR_BODY_BYTES = 64 * 1024;
const ANSWER_BYTES = 4 * 1024 * 1024;

export const POLISH_INSTRUCTION = [
  '下面是一段口語逐字稿。請只做四件事:',
  '1. 刪掉贅字(呃、那個、然後、就是說)',
  '2. 把過長的句子拆開',
  '3. 補上標點',
  '4. 修正明顯的同音錯字',
  '不要改說話者的語氣,不要換成書面語或公文腔,不要加標題,不要加任何解釋。',
  '俗語、口頭禪、語助詞之外的用詞一律原封不動。只輸出整理後的文字本身。',
  '',
  '逐字稿:',
].join('\n');

/** The parts of one transcription, in order: file, model, then language and prompt when given. */
function transcriptionParts(blob: Blob, mimeType: string): Array<[string, string | { blob: Blob; name: string }]> {
  const { voiceModel, voiceLanguage, voiceVocabulary } = getVoiceSettings();
  const parts: Array<[string, string | { blob: Blob; name: string }]> = [
    ['file', { blob, name: uploadName(mimeType) }],
    ['model', voiceModel.trim() === '' ? DEFAULT_VOICE_MODEL : voiceModel],
  ];
  if (voiceLanguage !== '') parts.push(['language', voiceLanguage]);
  if (voiceVocabulary.trim() !== '') parts.push(['prompt', voiceVocabulary.trim()]);
  return parts;
}

/** The multipart body written out as bytes, so every HTTP client, the host's included, sends the same body. */
export async function transcriptionBody(
  blob: Blob,
  mimeType: string,
): Promise<{ body: Uint8Array<ArrayBuffer>; type: string }> {
  const boundary = `----tavik${crypto.randomUUID().replaceAll('-', '')}`;
  const pieces: BlobPart[] = [];
  for (const [name, value] of transcriptionParts(blob, mimeType)) {
    if (typeof value === 'string') {
      pieces.push(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`);
    } else {
      pieces.push(
        `--${boundary}\r\nContent-Disposition: form-data; name="${name}"; filename="${value.name}"\r\n` +
          `Content-Type: ${mimeType}\r\n\r\n`,
        await value.blob.arrayBuffer(),
        '\r\n',
      );
    }
  }
  pieces.push(`--${boundary}--\r\n`);
  return {
    body: new Uint8Array(await new Blob(pieces).arrayBuffer()),
    type: `multipart/form-data; boundary=${boundary}`,
  };
}

/** Why a transcription cannot be sent now, or null when it can. */
export function transcriptionNotReady(): string | null {
  const { openaiBaseUrl, openaiApiKey } = getAiSettings();
  if (openaiApiKey.trim() === '') return NO_KEY;
  if (openaiBaseUrl.trim() === '') return NO_BASE;
  return null;
}

export async function transcribe(blob: Blob, mimeType: string, signal: AbortSignal): Promise<string> {
  const { openaiBaseUrl, openaiApiKey } = getAiSettings();
  if (openaiApiKey.trim() === '') throw new Error(NO_KEY);
  // A blank base fails here, before anything is sent: a relative address would carry the key to the page's origin.
  const url = transcriptionUrl(openaiBaseUrl);
  const { body, type } = await transcriptionBody(blob, mimeType);
  const response = await sendRequest(url, {
    method: 'POST',
    headers: { Authorization: `Bearer ${openaiApiKey.trim()}`, 'Content-Type': type },
    body,
    signal,
  });
  if (!response.ok) {
    const body = await readCapped(response, ERROR_BODY_BYTES).then(
      (read) => read.text,
      () => '',
    );
    const reason = serverReason(body, response.headers.get('content-type'), response.statusText);
    const advice = response.status === 404 ? NO_TRANSCRIPTION_ROUTE : undefined;
    throw new Error(statusFailure(`轉錄失敗(${response.status}):`, response.status, reason, advice));
  }
  const { text: raw, overflow } = await readCapped(response, ANSWER_BYTES);
  if (overflow) throw new Error('轉錄的回應太大,已中止');
  let answer: unknown;
  try {
    answer = JSON.parse(raw);
  } catch {
    // An HTML error page from a proxy would otherwise surface as a parser's message.
    throw new Error(NOT_JSON);
  }
  const text = typeof answer === 'object' && answer !== null ? (answer as { text?: unknown }).text : undefined;
  const transcript = typeof text === 'string' ? text.trim() : '';
  if (transcript === '') throw new Error(EMPTY_TRANSCRIPT);
  return transcript;
}

/** The tidied transcript, or the raw one when tidying fails or says nothing; never fails. */
export async function polish(raw: string, signal: AbortSignal): Promise<string> {
  try {
    const answer = (await askAi(POLISH_INSTRUCTION + raw, undefined, { signal })).trim();
    return answer === '' ? raw : answer;
  } catch {
    return raw;
  }
}
