// A stand-in of the real sentence-embedding model's size and shape for speed measurements: 12 encoder
// layers of width 384 with 12 attention heads and a feed-forward width of 1,536, the dense layers in
// 8-bit with dynamic quantisation of their inputs, as the real file's, and random weights. It shares
// the tiny model's tokenizer, so only the cost of running it means anything, not its vectors.
import {
  DIMS,
  FLOAT,
  INT64,
  concat,
  int,
  modelFiles,
  msg,
  node,
  onnxModel,
  str,
  tensor,
  valueInfo,
  vocabulary,
} from './tinyModel';

const LAYERS = 12;
const HEADS = 12;
const FEED_FORWARD = 1_536;
const INT8 = 3;

const ints = (name: string, values: number[]) => msg(5, str(1, name), ...values.map((v) => int(8, v)), int(20, 7));
const floatBytes = (values: ArrayLike<number>) => new Uint8Array(Float32Array.from(values).buffer);
const int64Bytes = (values: number[]) => new Uint8Array(BigInt64Array.from(values.map(BigInt)).buffer);

/** Fills bytes from a small xorshift generator: fast enough for tens of megabytes, the same every run. */
function randomBytes(length: number, seed: number): Uint8Array {
  const words = new Uint32Array(Math.ceil(length / 4));
  let x = seed >>> 0 || 1;
  for (let i = 0; i < words.length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    words[i] = x >>> 0;
  }
  return new Uint8Array(words.buffer, 0, length);
}

class GraphBuilder {
  readonly nodes: Uint8Array[] = [];
  readonly initialisers: Uint8Array[] = [];
  private seed = 1;

  constant(name: string, dims: number[], type: number, raw: Uint8Array): string {
    this.initialisers.push(tensor(name, dims, type, raw));
    return name;
  }

  add(op: string, inputs: string[], output: string, ...attributes: Uint8Array[]): string {
    this.nodes.push(node(op, inputs, [output], ...attributes));
    return output;
  }

  /** x times an 8-bit weight matrix, plus a bias; x is quantised per call, as the real file does. */
  dense(x: string, name: string, inputs: number, outputs: number): string {
    const weights = this.constant(`${name}.w`, [inputs, outputs], INT8, randomBytes(inputs * outputs, this.seed++));
    // Int8 weights spread over ±127 scaled to a unit-variance layer.
    const scale = this.constant(`${name}.scale`, [], FLOAT, floatBytes([1 / (73 * Math.sqrt(inputs))]));
    const bias = this.constant(`${name}.b`, [outputs], FLOAT, floatBytes(new Float32Array(outputs)));
    this.nodes.push(node('DynamicQuantizeLinear', [x], [`${name}.xq`, `${name}.xs`, `${name}.xz`]));
    const product = this.add('MatMulInteger', [`${name}.xq`, weights, `${name}.xz`], `${name}.int`);
    const real = this.add('Cast', [product], `${name}.f`, msg(5, str(1, 'to'), int(3, FLOAT), int(20, 2)));
    const factor = this.add('Mul', [`${name}.xs`, scale], `${name}.factor`);
    return this.add('Add', [this.add('Mul', [real, factor], `${name}.scaled`), bias], `${name}.out`);
  }

  layerNorm(x: string, name: string): string {
    return this.add('LayerNormalization', [x, 'ln.gamma', 'ln.beta'], name);
  }
}

function encoderGraph(vocabSize: number): Uint8Array {
  const g = new GraphBuilder();
  const headWidth = DIMS / HEADS;
  g.constant('ln.gamma', [DIMS], FLOAT, floatBytes(new Float32Array(DIMS).fill(1)));
  g.constant('ln.beta', [DIMS], FLOAT, floatBytes(new Float32Array(DIMS)));
  g.constant('one', [], FLOAT, floatBytes([1]));
  g.constant('half', [], FLOAT, floatBytes([0.5]));
  g.constant('inv_sqrt2', [], FLOAT, floatBytes([Math.SQRT1_2]));
  g.constant('masked', [], FLOAT, floatBytes([-10_000]));
  g.constant('inv_sqrt_head', [], FLOAT, floatBytes([1 / Math.sqrt(headWidth)]));
  g.constant('axes12', [2], INT64, int64Bytes([1, 2]));
  g.constant('split_heads', [4], INT64, int64Bytes([0, 0, HEADS, headWidth]));
  g.constant('join_heads', [3], INT64, int64Bytes([0, 0, DIMS]));
  const embeddings = Float32Array.from(randomBytes(vocabSize * DIMS, 99), (b) => (b - 128) / 128);
  g.constant('word_embeddings', [vocabSize, DIMS], FLOAT, floatBytes(embeddings));

  let x = g.layerNorm(g.add('Gather', ['word_embeddings', 'input_ids'], 'embedded'), 'embedded.ln');
  const mask = g.add('Cast', ['attention_mask'], 'mask', msg(5, str(1, 'to'), int(3, FLOAT), int(20, 2)));
  const unmasked = g.add('Sub', ['one', g.add('Unsqueeze', [mask, 'axes12'], 'mask4')], 'unmasked');
  const maskBias = g.add('Mul', [unmasked, 'masked'], 'mask_bias');

  for (let layer = 0; layer < LAYERS; layer++) {
    const n = (part: string) => `l${layer}.${part}`;
    const heads = (name: string, perm: number[]) =>
      g.add(
        'Transpose',
        [g.add('Reshape', [g.dense(x, n(name), DIMS, DIMS), 'split_heads'], n(`${name}.split`))],
        n(`${name}.heads`),
        ints('perm', perm),
      );
    const q = heads('q', [0, 2, 1, 3]);
    const k = heads('k', [0, 2, 3, 1]);
    const v = heads('v', [0, 2, 1, 3]);
    const scores = g.add('Mul', [g.add('MatMul', [q, k], n('qk')), 'inv_sqrt_head'], n('scores'));
    const weights = g.add('Softmax', [g.add('Add', [scores, maskBias], n('masked'))], n('attention'));
    const context = g.add(
      'Transpose',
      [g.add('MatMul', [weights, v], n('context'))],
      n('context.t'),
      ints('perm', [0, 2, 1, 3]),
    );
    const joined = g.add('Reshape', [context, 'join_heads'], n('joined'));
    const attended = g.layerNorm(g.add('Add', [g.dense(joined, n('o'), DIMS, DIMS), x], n('attn.res')), n('attn.ln'));
    const up = g.dense(attended, n('up'), DIMS, FEED_FORWARD);
    // GELU by its error-function form.
    const erf = g.add('Erf', [g.add('Mul', [up, 'inv_sqrt2'], n('gelu.in'))], n('gelu.erf'));
    const gelu = g.add(
      'Mul',
      [g.add('Mul', [up, 'half'], n('gelu.half')), g.add('Add', [erf, 'one'], n('gelu.1p'))],
      n('gelu'),
    );
    const down = g.dense(gelu, n('down'), FEED_FORWARD, DIMS);
    x = g.layerNorm(g.add('Add', [down, attended], n('ffn.res')), n('out'));
  }
  g.add('Identity', [x], 'last_hidden_state');

  const graph = concat([
    ...g.nodes,
    str(2, 'encoder'),
    ...g.initialisers,
    valueInfo(11, 'input_ids', INT64, ['batch', 'sequence']),
    valueInfo(11, 'attention_mask', INT64, ['batch', 'sequence']),
    valueInfo(12, 'last_hidden_state', FLOAT, ['batch', 'sequence', DIMS]),
  ]);
  // Layer normalisation is an operator from set 17 on.
  return onnxModel(graph, 17);
}

/** The encoder's files by their path under the model's folder on the hub. */
export function encoderModelFiles(): Map<string, Uint8Array> {
  const words = vocabulary();
  return modelFiles(words, encoderGraph(words.length));
}
