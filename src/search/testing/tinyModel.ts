// A tiny stand-in for the sentence-embedding model, with the real model's file names and width: a
// WordPiece tokenizer and an ONNX graph whose last hidden state is a word-vector lookup times the
// attention mask. Words of one topic, Chinese and English alike, share an axis, so similarity means
// something; unknown words and the special tokens are zero.

export const DIMS = 384;

/** Topic axes; every word also gets a small axis of its own so no two words are equal. */
export const TOPICS: Record<string, readonly string[]> = {
  animals: ['cat', 'cats', 'dog', 'pet', '貓', '狗', '寵', '物'],
  code: ['code', 'program', 'software', 'bug', '程', '式', '碼', '軟', '體'],
  cooking: ['cook', 'recipe', 'food', 'soup', '菜', '煮', '食', '湯'],
  board: ['card', 'cards', 'board', '卡', '片', '白', '板'],
};

const SPECIAL = ['[PAD]', '[UNK]', '[CLS]', '[SEP]'];
const PREFIXES = ['query', 'passage'];

export function vocabulary(): string[] {
  return [...SPECIAL, ...PREFIXES, ...Object.values(TOPICS).flat()];
}

function wordVectors(words: readonly string[]): Float32Array {
  const table = new Float32Array(words.length * DIMS);
  const topics = Object.values(TOPICS);
  words.forEach((word, row) => {
    const base = row * DIMS;
    const topic = topics.findIndex((list) => list.includes(word));
    if (topic >= 0) {
      table[base + topic * 8] = 1;
      table[base + 64 + row] = 0.25;
    } else if (PREFIXES.includes(word)) {
      table[base + 200 + PREFIXES.indexOf(word)] = 0.3;
    }
  });
  return table;
}

// Protocol buffer writing, just enough for an ONNX model.
type Field = Uint8Array;

function varint(value: number): number[] {
  const out: number[] = [];
  let v = BigInt.asUintN(64, BigInt(value));
  do {
    let byte = Number(v & 0x7fn);
    v >>= 7n;
    if (v > 0n) byte |= 0x80;
    out.push(byte);
  } while (v > 0n);
  return out;
}

export const concat = (parts: readonly Uint8Array[]) => {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
};

export const int = (field: number, value: number): Field => Uint8Array.from([...varint(field << 3), ...varint(value)]);
export const bytes = (field: number, value: Uint8Array): Field =>
  concat([Uint8Array.from([...varint((field << 3) | 2), ...varint(value.length)]), value]);
export const str = (field: number, value: string) => bytes(field, new TextEncoder().encode(value));
export const msg = (field: number, ...parts: Field[]) => bytes(field, concat(parts));

export const FLOAT = 1;
export const INT64 = 7;

export function valueInfo(field: number, name: string, elemType: number, dims: (string | number)[]): Field {
  const shape = dims.map((dim) => msg(1, typeof dim === 'number' ? int(1, dim) : str(2, dim)));
  return msg(field, str(1, name), msg(2, msg(1, int(1, elemType), msg(2, ...shape))));
}

export function node(op: string, inputs: string[], outputs: string[], ...attributes: Field[]): Field {
  return msg(
    1,
    ...inputs.map((i) => str(1, i)),
    ...outputs.map((o) => str(2, o)),
    str(3, outputs[0] ?? op),
    str(4, op),
    ...attributes,
  );
}

export function tensor(name: string, dims: number[], type: number, raw: Uint8Array): Field {
  return msg(5, ...dims.map((d) => int(1, d)), int(2, type), str(8, name), bytes(9, raw));
}

function onnxGraph(vectors: Float32Array, vocabSize: number): Uint8Array {
  const axes = new Uint8Array(new BigInt64Array([-1n]).buffer);
  const graph = concat([
    node('Gather', ['word_vectors', 'input_ids'], ['embedded']),
    node('Cast', ['attention_mask'], ['mask'], msg(5, str(1, 'to'), int(3, FLOAT), int(20, 2))),
    node('Unsqueeze', ['mask', 'last_axis'], ['mask3']),
    node('Mul', ['embedded', 'mask3'], ['last_hidden_state']),
    str(2, 'tiny'),
    tensor('word_vectors', [vocabSize, DIMS], FLOAT, new Uint8Array(vectors.buffer)),
    tensor('last_axis', [1], INT64, axes),
    valueInfo(11, 'input_ids', INT64, ['batch', 'sequence']),
    valueInfo(11, 'attention_mask', INT64, ['batch', 'sequence']),
    valueInfo(12, 'last_hidden_state', FLOAT, ['batch', 'sequence', DIMS]),
  ]);
  return onnxModel(graph, 13);
}

/** A model of this graph body (nodes, name, initialisers, inputs and outputs) at this operator set. */
export function onnxModel(graph: Uint8Array, opset: number): Uint8Array {
  return concat([int(1, 8), str(2, 'tavik-tests'), bytes(7, graph), msg(8, str(1, ''), int(2, opset))]);
}

function tokenizerJson(words: readonly string[]): string {
  const vocab = Object.fromEntries(words.map((word, id) => [word, id]));
  const special = (token: string) => ({ id: token, type_id: 0 });
  return JSON.stringify({
    version: '1.0',
    truncation: null,
    padding: null,
    added_tokens: SPECIAL.map((content, id) => ({
      id,
      content,
      single_word: false,
      lstrip: false,
      rstrip: false,
      normalized: false,
      special: true,
    })),
    normalizer: {
      type: 'BertNormalizer',
      clean_text: true,
      handle_chinese_chars: true,
      strip_accents: null,
      lowercase: true,
    },
    pre_tokenizer: { type: 'BertPreTokenizer' },
    post_processor: {
      type: 'TemplateProcessing',
      single: [
        { SpecialToken: special('[CLS]') },
        { Sequence: { id: 'A', type_id: 0 } },
        { SpecialToken: special('[SEP]') },
      ],
      pair: [
        { SpecialToken: special('[CLS]') },
        { Sequence: { id: 'A', type_id: 0 } },
        { SpecialToken: special('[SEP]') },
        { Sequence: { id: 'B', type_id: 1 } },
        { SpecialToken: { id: '[SEP]', type_id: 1 } },
      ],
      special_tokens: {
        '[CLS]': { id: '[CLS]', ids: [2], tokens: ['[CLS]'] },
        '[SEP]': { id: '[SEP]', ids: [3], tokens: ['[SEP]'] },
      },
    },
    decoder: { type: 'WordPiece', prefix: '##', cleanup: true },
    model: {
      type: 'WordPiece',
      unk_token: '[UNK]',
      continuing_subword_prefix: '##',
      max_input_chars_per_word: 100,
      vocab,
    },
  });
}

/** The model's files by their path under the model's folder on the hub. */
export function tinyModelFiles(): Map<string, Uint8Array> {
  const words = vocabulary();
  return modelFiles(words, onnxGraph(wordVectors(words), words.length));
}

/** The tokenizer and configuration files around a graph whose input ids index these words. */
export function modelFiles(words: readonly string[], graph: Uint8Array): Map<string, Uint8Array> {
  const text = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));
  return new Map([
    [
      'config.json',
      text({
        model_type: 'bert',
        architectures: ['BertModel'],
        hidden_size: DIMS,
        vocab_size: words.length,
        max_position_embeddings: 512,
      }),
    ],
    ['tokenizer.json', new TextEncoder().encode(tokenizerJson(words))],
    [
      'tokenizer_config.json',
      text({
        tokenizer_class: 'BertTokenizer',
        do_lower_case: true,
        model_max_length: 512,
        cls_token: '[CLS]',
        sep_token: '[SEP]',
        pad_token: '[PAD]',
        unk_token: '[UNK]',
      }),
    ],
    ['onnx/model_quantized.onnx', graph],
  ]);
}
