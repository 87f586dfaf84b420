// Writes zip archives byte by byte, so tests can make the ones a zip library refuses to write:
// unsafe names, names that are not UTF-8, symlinks, repeated names and sizes that lie.
import { crc32, deflateRawSync, constants } from 'node:zlib';

export interface RawEntry {
  /** Text names are written as UTF-8 with the UTF-8 flag; bytes as given, without it. */
  name: string | Uint8Array;
  data?: Uint8Array | string;
  /** Already deflated data, written with method 8. */
  deflated?: Uint8Array;
  /** The uncompressed size the headers declare; the real one when absent. */
  declaredSize?: number;
  unixMode?: number;
}

export function rawZip(entries: readonly RawEntry[]): Uint8Array {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  for (const entry of entries) {
    const name = typeof entry.name === 'string' ? Buffer.from(entry.name, 'utf8') : Buffer.from(entry.name);
    const flags = typeof entry.name === 'string' ? 0x0800 : 0;
    const plain = typeof entry.data === 'string' ? Buffer.from(entry.data, 'utf8') : Buffer.from(entry.data ?? []);
    const body = entry.deflated ? Buffer.from(entry.deflated) : plain;
    const method = entry.deflated ? 8 : 0;
    const size = entry.declaredSize ?? plain.length;
    const crc = entry.deflated ? 0 : crc32(plain);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(flags, 6);
    local.writeUInt16LE(method, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(size, 22);
    local.writeUInt16LE(name.length, 26);
    locals.push(local, name, body);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(entry.unixMode === undefined ? 20 : (3 << 8) | 20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(flags, 8);
    central.writeUInt16LE(method, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(body.length, 20);
    central.writeUInt32LE(size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(((entry.unixMode ?? 0) << 16) >>> 0, 38);
    central.writeUInt32LE(offset, 42);
    centrals.push(central, name);
    offset += 30 + name.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length & 0xffff, 8);
  end.writeUInt16LE(entries.length & 0xffff, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return new Uint8Array(Buffer.concat([...locals, directory, end]));
}

/** Deflated zeros, `mib` MiB of them, in about 1 KB per MiB: one flushed block repeated. */
export function deflatedZeros(mib: number): Uint8Array {
  const block = deflateRawSync(Buffer.alloc(1024 * 1024), { finishFlush: constants.Z_FULL_FLUSH });
  const last = deflateRawSync(Buffer.alloc(0));
  return new Uint8Array(Buffer.concat([...Array.from({ length: mib }, () => block), last]));
}

export function deflated(data: Uint8Array): Uint8Array {
  return new Uint8Array(deflateRawSync(data));
}
