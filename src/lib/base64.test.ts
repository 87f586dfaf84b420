import { expect, it } from 'vitest';
import { bytesToBase64 } from './base64';

it('encodes as btoa does, every padding and every byte value', () => {
  const bytes = new Uint8Array(70_001).map((_, i) => (i * 31 + (i >> 8)) % 256);
  for (const length of [0, 1, 2, 3, 4, 5, 70_001]) {
    const part = bytes.subarray(0, length);
    expect(bytesToBase64(part)).toBe(btoa(String.fromCharCode(...part)));
  }
  expect(bytesToBase64(new Uint8Array([0xfa, 0xfb, 0xff]))).toBe('+vv/');
});
