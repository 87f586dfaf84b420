// File bytes of unknown encoding into text: UTF-8 when they are valid UTF-8, UTF-16 when a byte-order
// mark says so, else the better of Big5 and GB18030 by how Chinese the result looks. Text that was
// once UTF-8 read as ISO 8859-1 is repaired.

export interface Decoded {
  text: string;
  /** The decoding may have lost or garbled characters: the user should check the card. */
  lossy: boolean;
}

export const REPLACEMENT_CP = 0xfffd;

function isCjkUnit(code: number): boolean {
  return (code >= 0x3040 && code <= 0x30ff) || (code >= 0x3400 && code <= 0x9fff) || (code >= 0xf900 && code <= 0xfaff);
}

function isBadUnit(code: number): boolean {
  return code === REPLACEMENT_CP || code <= 0x08 || (code >= 0x0e && code <= 0x1f);
}

/** CJK units minus five times the bad ones: how much the text looks like a right reading. */
export function scoreText(text: string): number {
  let score = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (isCjkUnit(code)) score += 1;
    else if (isBadUnit(code)) score -= 5;
  }
  return score;
}

export function normalizeEol(text: string): string {
  return text.replace(/\r\n?/g, '\n');
}

const MOJIBAKE_SIGNATURE = /[\u00c0-\u00ef][\u0080-\u00bf]/;

/** The text with its UTF-8-read-as-Latin-1 garbling undone, when undoing it reads more like Chinese. */
export function fixMojibake(text: string): string {
  if (!MOJIBAKE_SIGNATURE.test(text)) return text;
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code > 0xff) return text;
    bytes[i] = code;
  }
  try {
    const repaired = new TextDecoder('utf-8').decode(bytes);
    return scoreText(repaired) > scoreText(text) ? repaired : text;
  } catch {
    return text;
  }
}

function decodeWith(label: string, bytes: Uint8Array): string | null {
  try {
    return new TextDecoder(label).decode(bytes);
  } catch {
    return null; // the web view lacks this decoder
  }
}

function decodeUnnormalized(bytes: Uint8Array): Decoded {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) {
    const text = new TextDecoder('utf-16le').decode(bytes);
    return { text, lossy: text.includes('\ufffd') };
  }
  if (bytes[0] === 0xfe && bytes[1] === 0xff) {
    const text = new TextDecoder('utf-16be').decode(bytes);
    return { text, lossy: text.includes('\ufffd') };
  }
  try {
    const text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    // Valid UTF-8 holding NUL is most likely a binary file under a text name.
    return { text: fixMojibake(text), lossy: text.includes('\u0000') };
  } catch {
    // not UTF-8: try the two Chinese encodings below
  }
  const big5 = decodeWith('big5', bytes);
  const gb = decodeWith('gb18030', bytes);
  if (big5 === null && gb === null) return { text: new TextDecoder('utf-8').decode(bytes), lossy: true };
  const big5Score = big5 === null ? -Infinity : scoreText(big5);
  const gbScore = gb === null ? -Infinity : scoreText(gb);
  if (gbScore > big5Score) return { text: gb!, lossy: gbScore < 0 };
  // A tie between two different readings keeps Big5 but cannot know it is right.
  const tie = gbScore === big5Score && gb !== big5;
  return { text: big5!, lossy: big5Score < 0 || tie };
}

export function decodeBytes(bytes: Uint8Array): Decoded {
  const { text, lossy } = decodeUnnormalized(bytes);
  return { text: normalizeEol(text), lossy };
}

export async function decodeFile(file: { arrayBuffer(): Promise<ArrayBuffer> }): Promise<Decoded> {
  return decodeBytes(new Uint8Array(await file.arrayBuffer()));
}
