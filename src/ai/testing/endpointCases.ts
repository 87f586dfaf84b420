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
    name: 'no "[DONE]": the unterminated last line is dropped',
    base: '/v1',
    call: { ask: 'no-done' },
    answer: '收到的字',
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
    error: 'API 回應 500:Internal Server Error',
  },
  {
    name: '500 with a long body shows its first 300 units, never half a pair',
    base: '/v1',
    call: { ask: '#500-long' },
    error: `API 回應 500:${'錯'.repeat(299)}`,
  },
  {
    name: 'an endless error body is read only in part',
    base: '/v1',
    call: { ask: '#500-endless' },
    error: `API 回應 500:${'e'.repeat(300)}`,
  },
  {
    name: 'an error body in JSON is shown as sent',
    base: '/v1',
    call: { ask: '#json' },
    error: 'API 回應 400:{"error":{"message":"model not found"}}',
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
  { name: 'a model list that is not JSON', base: '/not-json/v1', call: 'models', error: /JSON/ },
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
