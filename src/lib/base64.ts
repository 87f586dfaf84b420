// Standard base64 with padding, for the binary data that crosses the host bridge as text.

const ALPHABET = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');
const PAD = 0x3d; // "="
const ascii = new TextDecoder();

const digit = (sextet: number): number => ALPHABET[sextet & 63]!;

/**
 * Encodes into bytes and decodes those once: spreading chunks into String.fromCharCode and then btoa
 * is several times slower on the megabytes of a backup.
 */
export function bytesToBase64(bytes: Uint8Array): string {
  const out = new Uint8Array(Math.ceil(bytes.length / 3) * 4);
  let o = 0;
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i]! << 16) | (bytes[i + 1]! << 8) | bytes[i + 2]!;
    out[o++] = digit(n >>> 18);
    out[o++] = digit(n >>> 12);
    out[o++] = digit(n >>> 6);
    out[o++] = digit(n);
  }
  if (i < bytes.length) {
    const two = i + 1 < bytes.length;
    const n = (bytes[i]! << 16) | (two ? bytes[i + 1]! << 8 : 0);
    out.set([digit(n >>> 18), digit(n >>> 12), two ? digit(n >>> 6) : PAD, PAD], o);
  }
  return ascii.decode(out);
}

/** Standard base64 with padding to bytes; rejects text that is not base64. */
export function base64ToBytes(text: string): Uint8Array<ArrayBuffer> {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
