import { describe, expect, it } from 'vitest';
import { decodeBytes, fixMojibake } from './textDecode';

const utf8 = (text: string) => new TextEncoder().encode(text);
// Legacy-encoded bytes written out by hand: the web view has no encoder for them.
const BIG5_ZHONGWEN = new Uint8Array([0xa4, 0xa4, 0xa4, 0xe5]); // 中文
const GB_ZHONGWEN = new Uint8Array([0xd6, 0xd0, 0xce, 0xc4]); // 中文
const BIG5_SENTENCE = new Uint8Array([0xa7, 0xda, 0xac, 0x4f, 0xa4, 0xa4, 0xa4, 0xe5, 0xb5, 0xa7, 0xb0, 0x4f]); // 我是中文筆記
// 我是中文笔记㐀: the last character's four bytes are no Big5, so the Big5 reading loses.
const GB_SENTENCE = new Uint8Array([
  0xce, 0xd2, 0xca, 0xc7, 0xd6, 0xd0, 0xce, 0xc4, 0xb1, 0xca, 0xbc, 0xc7, 0x81, 0x39, 0xee, 0x39,
]);
const latin1 = (text: string) => String.fromCharCode(...utf8(text));
const utf16 = (text: string, bigEndian: boolean) => {
  const bytes = [bigEndian ? 0xfe : 0xff, bigEndian ? 0xff : 0xfe];
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    bytes.push(...(bigEndian ? [code >> 8, code & 0xff] : [code & 0xff, code >> 8]));
  }
  return new Uint8Array(bytes);
};

describe('decodeBytes', () => {
  it.each<[string, Uint8Array, string, boolean]>([
    [
      'UTF-8 without its byte-order mark, line ends made LF',
      new Uint8Array([0xef, 0xbb, 0xbf, ...utf8('a\r\nb\rc')]),
      'a\nb\nc',
      false,
    ],
    ['valid UTF-8 with a single CJK character is never tried as Big5', utf8('é 中'), 'é 中', false],
    ['UTF-16 LE by its mark', utf16('筆記\r\n', false), '筆記\n', false],
    ['UTF-16 BE by its mark', utf16('筆記', true), '筆記', false],
    ['Big5 that reads better as Big5', BIG5_SENTENCE, '我是中文筆記', false],
    ['GB18030 that reads better as GB18030', GB_SENTENCE, '我是中文笔记㐀', false],
    ['a tie between two readings stays Big5 but is warned', BIG5_ZHONGWEN, '中文', true],
    [
      'garbage reads lossy',
      new Uint8Array([0x81, 0x30, 0x00, 0x01, 0x02, 0xff, 0xff]),
      expect.any(String) as unknown as string,
      true,
    ],
    ['UTF-8 holding NUL is warned: most likely a binary file', utf8('PK\u0000\u0003'), 'PK\u0000\u0003', true],
    ['UTF-8 Chinese once read as Latin-1 is repaired', utf8(latin1('中文筆記')), '中文筆記', false],
  ])('%s', (_name, bytes, text, lossy) => {
    expect(decodeBytes(bytes)).toEqual({ text, lossy });
  });

  it('reads the GB18030 bytes of 中文 as Big5 on the tie, with a warning', () => {
    const { text, lossy } = decodeBytes(GB_ZHONGWEN);
    expect(text).toBe(new TextDecoder('big5').decode(GB_ZHONGWEN));
    expect(lossy).toBe(true);
  });
});

describe('fixMojibake', () => {
  it.each([
    ['garbled Chinese is repaired', latin1('卡片 ok'), '卡片 ok'],
    ['garbled accented Latin stays: its repair adds no CJK', latin1('café crème'), latin1('café crème')],
    ['text beyond Latin-1 is no such garbling', `${latin1('中')}中`, `${latin1('中')}中`],
    ['plain text stays', 'plain', 'plain'],
  ])('%s', (_name, text, fixed) => {
    expect(fixMojibake(text)).toBe(fixed);
  });
});
