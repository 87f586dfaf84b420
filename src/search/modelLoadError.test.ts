import { describe, expect, it } from 'vitest';
import { modelLoadError } from './modelLoadError';

describe('a model that cannot be loaded', () => {
  it.each([
    [
      "WebKit's refused connection",
      new TypeError('Load failed'),
      '連不上 huggingface.co:這台電腦沒有網路,或連線被防火牆、代理擋下了',
    ],
    [
      'a refused download',
      new Error('Forbidden access to file: "https://huggingface.co/x".'),
      'huggingface.co 拒絕了下載(被擋下,或需要登入)',
    ],
    [
      'a missing file',
      new Error('Could not locate file: "https://huggingface.co/x".'),
      'huggingface.co 上找不到模型檔',
    ],
    [
      "WebKit's reading of a web page",
      new SyntaxError("JSON Parse error: Unrecognized token '<'"),
      'huggingface.co 回的是網頁而不是模型檔,下載可能被代理或網路入口擋下了',
    ],
    ['anything else', new Error('out of\n memory'), '載入時出錯:out of memory'],
  ])('%s', (_name, error, said) => {
    expect(modelLoadError(error, 'huggingface.co').message).toBe(
      `模型(約 110 MB)在第一次使用時從 huggingface.co 下載,需要網路連線。${said}`,
    );
  });
});
