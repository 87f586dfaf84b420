// The names of a zip archive's entries as its central directory stores them: bytes, with the flag
// that says whether they are UTF-8. A zip library decodes names leniently and keeps one entry per
// name, so what an archive really names can only be judged here.

export interface ZipName {
  /** The name's bytes: the Info-ZIP Unicode path when the entry carries one. */
  bytes: Uint8Array;
  /** The entry's Unix file type and mode bits, 0 when the archive made on another system has none. */
  unixMode: number;
}

const EOCD_SIGNATURE = 0x06054b50;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const UNICODE_PATH_FIELD = 0x7075;
const MADE_ON_UNIX = 3;

interface Directory {
  count: number;
  offset: number;
}

function findDirectory(view: DataView): Directory | null {
  const lowest = Math.max(0, view.byteLength - 22 - 0xffff);
  for (let at = view.byteLength - 22; at >= lowest; at--) {
    if (view.getUint32(at, true) !== EOCD_SIGNATURE) continue;
    const locator = at - 20;
    if (locator >= 0 && view.getUint32(locator, true) === ZIP64_LOCATOR_SIGNATURE) {
      const record = Number(view.getBigUint64(locator + 8, true));
      if (record + 56 <= view.byteLength) {
        return {
          count: Number(view.getBigUint64(record + 32, true)),
          offset: Number(view.getBigUint64(record + 48, true)),
        };
      }
    }
    return { count: view.getUint16(at + 10, true), offset: view.getUint32(at + 16, true) };
  }
  return null;
}

/** The entry count the archive's end record declares, or null when there is none to read. */
export function declaredEntryCount(bytes: Uint8Array): number | null {
  return findDirectory(new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength))?.count ?? null;
}

function unicodePath(view: DataView, bytes: Uint8Array, start: number, end: number): Uint8Array | null {
  for (let at = start; at + 4 <= end;) {
    const id = view.getUint16(at, true);
    const size = view.getUint16(at + 2, true);
    // Version (1 byte) and the CRC of the stored name (4 bytes) come before the UTF-8 name.
    if (id === UNICODE_PATH_FIELD && size > 5 && at + 4 + size <= end) return bytes.subarray(at + 9, at + 4 + size);
    at += 4 + size;
  }
  return null;
}

/** Every entry's name in directory order, or null when the directory cannot be walked. */
export function readZipNames(bytes: Uint8Array): ZipName[] | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const directory = findDirectory(view);
  if (directory === null) return null;
  const names: ZipName[] = [];
  let at = directory.offset;
  for (let i = 0; i < directory.count; i++) {
    if (at + 46 > bytes.length || view.getUint32(at, true) !== CENTRAL_SIGNATURE) return null;
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const nameStart = at + 46;
    const extraEnd = nameStart + nameLength + extraLength;
    if (extraEnd + commentLength > bytes.length) return null;
    const madeOn = view.getUint8(at + 5);
    names.push({
      bytes:
        unicodePath(view, bytes, nameStart + nameLength, extraEnd) ?? bytes.subarray(nameStart, nameStart + nameLength),
      unixMode: madeOn === MADE_ON_UNIX ? view.getUint32(at + 38, true) >>> 16 : 0,
    });
    at = extraEnd + commentLength;
  }
  return names;
}
