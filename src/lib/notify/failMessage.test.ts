import { describe, expect, it } from 'vitest';
import { failMessage } from './failMessage';

describe('failMessage', () => {
  it.each<[string, string | undefined, string | undefined, string]>([
    ['匯出', undefined, undefined, '匯出沒有完成,卡片都沒有變動。再試一次。'],
    ['匯出', '', undefined, '匯出沒有完成,卡片都沒有變動。再試一次。'],
    ['備份', '磁碟已滿', undefined, '備份沒有完成(磁碟已滿),卡片都沒有變動。再試一次。'],
    [
      '匯出',
      undefined,
      '再試一次;還是不行,換一個存檔的位置試試。',
      '匯出沒有完成,卡片都沒有變動。再試一次;還是不行,換一個存檔的位置試試。',
    ],
  ])('%s / %j / %j', (action, reason, next, expected) => {
    expect(failMessage(action, reason, next)).toBe(expected);
  });
});
