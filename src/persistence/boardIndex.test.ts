import { describe, expect, it, vi } from 'vitest';
import { b64ToF32, emptyIndex, f32ToB64, parseEmbeddingsFile, parseIndex } from './boardIndex';

describe('board index', () => {
  it.each([
    [
      'a schema-2 index',
      '{"schemaVersion":2,"appVersion":"0.2.1","placements":[{"cardId":"a","x":1,"y":2,"width":3,"height":4,"collapsed":true}],"links":[],"sections":[]}',
      {
        schemaVersion: 2,
        appVersion: '0.2.1',
        placements: [{ cardId: 'a', x: 1, y: 2, width: 3, height: 4, collapsed: true }],
        links: [],
        sections: [],
      },
    ],
    ['missing and null members', '{"links":null}', { schemaVersion: 1, placements: [], links: [], sections: [] }],
    [
      'a wrongly typed version',
      '{"schemaVersion":"2","appVersion":3}',
      { schemaVersion: 1, placements: [], links: [], sections: [] },
    ],
    [
      'rows without their key',
      '{"schemaVersion":2,"links":[{"id":"l","fromId":"a","toId":"b"},null,{"fromId":"a","toId":"b"}]}',
      {
        schemaVersion: 2,
        placements: [],
        links: [{ id: 'l', fromId: 'a', toId: 'b' }],
        sections: [],
      },
    ],
    [
      'rows the board cannot place or draw',
      '{"schemaVersion":2,"placements":[{"cardId":"a","x":"10","y":0,"width":480,"height":320},{"cardId":"b","x":0,"y":0,"width":480}],' +
        '"links":[{"id":"l","fromId":"a"}],"sections":[{"id":"s","x":0,"y":0,"width":1,"height":null},{"id":"t","x":0,"y":0,"width":1,"height":1}]}',
      { schemaVersion: 2, placements: [], links: [], sections: [{ id: 't', x: 0, y: 0, width: 1, height: 1 }] },
    ],
  ])('reads %s', (_name, text, expected) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(parseIndex(text).index).toEqual(expected);
    warn.mockRestore();
  });

  it('keeps the embedding rows of a schema-1 index aside', () => {
    const parsed = parseIndex(
      '{"placements":[],"embeddings":[{"cardId":"a","mdHash":"h","generatedAt":1,"vecB64":"AAAAAA=="}]}',
    );
    expect(parsed.index).not.toHaveProperty('embeddings');
    expect(parsed.legacyEmbeddings).toEqual([{ cardId: 'a', mdHash: 'h', generatedAt: 1, vecB64: 'AAAAAA==' }]);
  });

  it.each(['', 'null', '[]', '42', '{"placements":', '{"placements":"abc"}', '{"sections":{}}'])(
    'refuses %j, so the file is set aside rather than overwritten',
    (text) => {
      expect(() => parseIndex(text)).toThrow();
    },
  );

  it('gives a new empty index each time', () => {
    const first = emptyIndex();
    first.placements.push({ cardId: 'x', x: 0, y: 0, width: 1, height: 1 });
    expect(emptyIndex()).toEqual({ schemaVersion: 2, placements: [], links: [], sections: [] });
  });

  it.each([
    ['{"embeddings":[{"cardId":"a"},{"nope":1}]}', [{ cardId: 'a' }]],
    ['{"embeddings":{}}', []],
    ['[]', []],
  ])('reads the cache file %s', (text, expected) => {
    expect(parseEmbeddingsFile(text)).toEqual(expected);
  });
});

describe('vector encoding', () => {
  it.each([0, 1, 2, 3, 384])('stores %i floats as 4n bytes of padded base64', (n) => {
    const vec = Float32Array.from({ length: n }, (_, i) => (i % 7) / 3 - 1);
    const text = f32ToB64(vec);
    expect(text.length).toBe(4 * Math.ceil((4 * n) / 3));
    expect(b64ToF32(text)).toEqual(vec);
  });

  it('writes little-endian floats', () => {
    expect(f32ToB64(Float32Array.of(1))).toBe('AACAPw==');
  });

  it.each(['not base64!', 'AAA', 'AAA='])('refuses %j', (text) => {
    expect(() => b64ToF32(text)).toThrow();
  });
});
