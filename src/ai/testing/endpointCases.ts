import { RESET_EPOCH_S } from './fakeEndpoint';

// One table of endpoint cases, run through every HTTP client the page uses: Node's fetch in the
// unit tests, the host's client in the real program.

export interface EndpointCase {
  name: string;
  /** Path after the fake endpoint's origin; "{other}" is replaced by the second origin. */
  base: string;
  key?: string;
  model?: string;
  /** The chat prompt (or, for the test, the model name) names the answer; "models" for the model list, or "test" for the connection test. */
  call: { ask: string } | 'models' | 'test';
  answer?: string | string[];
  /** The pieces handed to the chunk callback, when they matter. */
  pieces?: string[];
  /** The failure message, whole, or a RegExp source. */
  error?: string | RegExp;
}

export interface EndpointOutcome {
  answer?: string | string[];
  pieces: string[];
  error?: string;
}

const pad2 = (n: number) => String(n).padStart(2, '0');
const reset = new Date(Number(RESET_EPOCH_S) * 1000);
/** The reset moment of the 429 case as the user reads it, in this machine's local time. */
const RESET_TEXT = `${reset.getMonth() + 1}/${reset.getDate()} ${pad2(reset.getHours())}:${pad2(reset.getMinutes())}`;
const BASE_HINT = '請確認 Base URL 指向 OpenAI 相容的 API(通常以 /v1 結尾)';
const SERVER_FAILED = '端點的伺服器出錯了,不是這台電腦的問題,請稍後再試。';

export const ENDPOINT_CASES: EndpointCase[] = [
  {
    name: 'plain SSE with a role-only first event',
    base: '/v1',
    call: { ask: 'plain' },
    answer: '你好,世界',
    pieces: ['你好', ',世界'],
  },
  {
    name: 'comments, event lines, CRLF and "data:" without a blank',
    base: '/v1',
    call: { ask: 'crlf' },
    answer: '你好,世界',
  },
  { name: 'a character split across two writes', base: '/v1', call: { ask: 'split-utf8' }, answer: '中文' },
  {
    name: 'a stream cut before "[DONE]" keeps its pieces and says so; the unterminated last line is dropped',
    base: '/v1',
    call: { ask: 'no-done' },
    error: '端點的回答沒有正常結束(連線中斷,沒有收到結束標記),上面的內容可能不完整,請再問一次。',
    pieces: ['收到', '的字'],
  },
  {
    name: 'a stream cut before any text',
    base: '/v1',
    call: { ask: 'cut-silent' },
    error: '端點的回答沒有正常結束(連線中斷,沒有收到任何文字),請再問一次。',
  },
  {
    name: 'a finish reason ends a stream without "[DONE]"',
    base: '/v1',
    call: { ask: 'finish-no-done' },
    answer: '完整',
  },
  {
    name: 'an HTML page instead of a stream: its title, never its markup',
    base: '/v1',
    call: { ask: '#html' },
    error: `端點回了網頁「Sign in & continue」,不是 API 的回答:${BASE_HINT},也看看代理伺服器或防火牆是否擋下了請求。`,
  },
  {
    name: 'a body that is neither a stream nor JSON',
    base: '/v1',
    call: { ask: '#not-json' },
    error: `端點的回答不是 JSON(開頭是「Hello from the proxy」):${BASE_HINT},也看看代理伺服器或防火牆是否擋下了請求。`,
  },
  {
    name: 'an empty 200',
    base: '/v1',
    call: { ask: '#empty' },
    error: `端點回應成功,但沒有送回任何內容:${BASE_HINT}。`,
  },
  {
    name: 'an error document with status 200',
    base: '/v1',
    call: { ask: '#error-doc' },
    error: '端點回報錯誤:context length exceeded',
  },
  {
    name: "401: the endpoint's own message and where to check the key",
    base: '/v1',
    call: { ask: '#401' },
    error:
      'API 回應 401:Incorrect API key provided: sk-test. You can find your API key at https://platform.openai.com/account/api-keys.' +
      'API Key 被拒絕,請到「設定 → AI 供應商」檢查 API Key。',
  },
  {
    name: "403 as a web server's page",
    base: '/v1',
    call: { ask: '#403' },
    error: 'API 回應 403:網頁「403 Forbidden」。端點拒絕了這個請求,請到「設定 → AI 供應商」檢查 API Key 與它的權限。',
  },
  {
    name: '404: the Base URL and the model',
    base: '/v1',
    call: { ask: '#404' },
    error: `API 回應 404:The model \`fake-model\` does not exist。找不到這個位址或模型:${BASE_HINT},並檢查模型名稱。`,
  },
  {
    name: '429 with a reset header: the moment it resets',
    base: '/v1',
    call: { ask: '#429-reset' },
    error: `AI 額度已達上限,約 ${RESET_TEXT} 重置。這是訂閱或 API 的用量限制,不是故障,晚點再問即可。`,
  },
  {
    name: 'a server failure in plain text: its first line',
    base: '/v1',
    call: { ask: '#500-text' },
    error: `API 回應 503:upstream connect error or disconnect/reset before headers。${SERVER_FAILED}`,
  },
  { name: 'payloads that are not usable JSON are skipped', base: '/v1', call: { ask: 'bad-json' }, answer: 'ok' },
  { name: 'nothing after "[DONE]" counts', base: '/v1', call: { ask: 'after-done' }, answer: '到此' },
  { name: 'one plain JSON document gives an empty answer', base: '/v1', call: { ask: 'json' }, answer: '' },
  { name: 'trailing slashes of the base address', base: '/v1///', call: { ask: 'plain' }, answer: '你好,世界' },
  {
    name: 'the connection test on a non-streaming endpoint',
    base: '/v1',
    model: 'json',
    call: 'test',
    answer: '(連上了,但模型沒回內容)',
  },
  {
    name: '429 is the usage limit, whatever its body',
    base: '/v1',
    call: { ask: '#429' },
    error: 'AI 額度已達上限,稍後會自動重置。這是訂閱或 API 的用量限制,不是故障,晚點再問即可。',
  },
  {
    name: '500 with an empty body shows the status text',
    base: '/v1',
    call: { ask: '#500' },
    error: `API 回應 500:Internal Server Error。${SERVER_FAILED}`,
  },
  {
    name: '500 with a long body shows its first 200 units, never half a pair',
    base: '/v1',
    call: { ask: '#500-long' },
    error: `API 回應 500:${'錯'.repeat(199)}。${SERVER_FAILED}`,
  },
  {
    name: 'an endless error body is read only in part',
    base: '/v1',
    call: { ask: '#500-endless' },
    error: `API 回應 500:${'e'.repeat(200)}。${SERVER_FAILED}`,
  },
  {
    name: 'an error body in JSON shows its message',
    base: '/v1',
    call: { ask: '#json' },
    error: 'API 回應 400:model not found。請檢查「設定 → AI 供應商」的 Base URL、API Key 與模型名稱。',
  },
  {
    name: 'a line past 1 MiB without a line feed',
    base: '/v1',
    call: { ask: 'long-line' },
    error: '端點送來的一行超過 1 MiB 仍沒有換行,已中止',
    pieces: ['開頭'],
  },
  { name: 'an answer past 4 MiB', base: '/v1', call: { ask: 'huge-answer' }, error: '端點的回答超過 4 MiB,已中止' },
  { name: 'no key', base: '/v1', key: ' ', call: { ask: 'plain' }, error: '尚未填 API Key(設定 → AI 供應商)' },
  { name: 'no model name', base: '/v1', model: ' ', call: { ask: 'plain' }, error: '尚未填模型名稱(設定 → AI 供應商)' },
  { name: 'a blank base address sends nothing', base: ' ', call: { ask: 'plain' }, error: '尚未填 Base URL' },
  {
    name: 'models as a plain list keep their order',
    base: '/plain/v1/',
    call: 'models',
    answer: ['gpt-b', 'gpt-a', 'gpt-c'],
  },
  {
    name: 'models with creation times: newest first, the rest after',
    base: '/created/v1',
    call: 'models',
    answer: ['new', 'mid', 'old', 'none-1', 'none-2'],
  },
  { name: 'repeated and empty model ids', base: '/repeats/v1', call: 'models', answer: ['b', 'a'] },
  { name: 'no models', base: '/empty/v1', call: 'models', error: '端點沒有回傳任何模型,請手動填型號' },
  {
    name: 'a model list that is not JSON',
    base: '/not-json/v1',
    call: 'models',
    error: `端點的回答不是 JSON(開頭是「{"data": [」),讀不出模型清單:${BASE_HINT},或手動填型號。`,
  },
  {
    name: 'a model list answered by a web page',
    base: '/html/v1',
    call: 'models',
    error: `端點回了網頁「Sign in & continue」,不是 API 的回答,讀不出模型清單:${BASE_HINT},或手動填型號。`,
  },
  {
    name: 'a refused model list',
    base: '/denied/v1',
    call: 'models',
    error: '端點回應 401:Invalid token。API Key 被拒絕,請到「設定 → AI 供應商」檢查 API Key。',
  },
  {
    name: 'a model list past 8 MiB',
    base: '/huge/v1',
    call: 'models',
    error: '端點的模型清單超過 8 MiB,沒有讀取,請手動填型號',
  },
  { name: 'a model list without a base address', base: '', call: 'models', error: '尚未填 Base URL' },
];

/** What a case asks the page to run, as the test surface names it, and with which prompt. */
export function caseCall(c: EndpointCase): { call: 'askOpenAi' | 'models' | 'testOpenAi'; prompt: string } {
  if (c.call === 'models') return { call: 'models', prompt: '' };
  if (c.call === 'test') return { call: 'testOpenAi', prompt: '' };
  return { call: 'askOpenAi', prompt: c.call.ask };
}

/** Null when the outcome is the one the case expects, else a line saying what came instead. */
export function caseMismatch(c: EndpointCase, got: EndpointOutcome): string | null {
  const ok =
    c.error instanceof RegExp
      ? c.error.test(got.error ?? '')
      : c.error !== undefined
        ? got.error === c.error
        : got.error === undefined && JSON.stringify(got.answer) === JSON.stringify(c.answer);
  const piecesOk = !c.pieces || JSON.stringify(got.pieces) === JSON.stringify(c.pieces);
  return ok && piecesOk ? null : `${c.name}: ${JSON.stringify(got).slice(0, 300)}`;
}
