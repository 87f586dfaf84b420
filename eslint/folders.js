// Rules over the page's top folders (src/<folder>), which the per-file rules cannot see: no two folders may
// import each other, even through others, and a folder is entered from outside only through its index.
// Test helpers (testFixtures, *Fixture, *TestKit, testing/) stay out of the indexes the program loads: tests
// and other helpers reach them directly.
import fs from 'node:fs';
import path from 'node:path';
import ts from 'typescript';

const SRC = path.join(path.dirname(import.meta.dirname), 'src');

/** The top folder of a path inside src, or null for a file directly in src or outside it. */
function folderOf(file) {
  const parts = path.relative(SRC, file).split(path.sep);
  return parts.length > 1 && parts[0] !== '..' ? parts[0] : null;
}

const isTestHelper = (file) =>
  /(testFixtures|Fixture|TestKit)(\.tsx?)?$/.test(file) || path.relative(SRC, file).split(path.sep).includes('testing');
const isTest = (file) => /\.test\.tsx?$/.test(file) || isTestHelper(file);

function sourceFiles(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

/** Folder to the folders it imports, each with one file that does so; read from disk once per run. */
let folderGraph = null;

function readFolderGraph() {
  const graph = new Map();
  for (const file of sourceFiles(SRC)) {
    const from = folderOf(file);
    if (!from) continue;
    const { importedFiles } = ts.preProcessFile(fs.readFileSync(file, 'utf8'), true, true);
    for (const { fileName } of importedFiles) {
      if (!fileName.startsWith('.')) continue;
      const to = folderOf(path.resolve(path.dirname(file), fileName));
      if (!to || to === from) continue;
      if (!graph.has(from)) graph.set(from, new Map());
      if (!graph.get(from).has(to)) graph.get(from).set(to, path.relative(SRC, file));
    }
  }
  return graph;
}

/** The folders from `start` to `goal` along imports, or null when `goal` cannot be reached. */
function importPath(graph, start, goal) {
  const cameFrom = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const folder = queue.shift();
    if (folder === goal) {
      const steps = [];
      for (let at = goal; at !== null; at = cameFrom.get(at)) steps.unshift(at);
      return steps;
    }
    for (const next of graph.get(folder)?.keys() ?? []) {
      if (!cameFrom.has(next)) {
        cameFrom.set(next, folder);
        queue.push(next);
      }
    }
  }
  return null;
}

/** Calls `check(node, specifier)` for every import, re-export and dynamic import of a relative path. */
function onRelativeImports(check) {
  const visit = (node) => {
    const source = node.source;
    if (source?.type === 'Literal' && typeof source.value === 'string' && source.value.startsWith('.')) {
      check(node, source.value);
    }
  };
  return {
    ImportDeclaration: visit,
    ExportNamedDeclaration: visit,
    ExportAllDeclaration: visit,
    ImportExpression: visit,
  };
}

const noFolderCycle = {
  meta: {
    type: 'problem',
    docs: { description: 'Forbid import circles between the top folders of src.' },
    messages: {
      circle:
        'This import closes a circle of folders ({{circle}}); keep one direction and pass the rest in from the caller.',
    },
    schema: [],
  },
  create(context) {
    const from = folderOf(context.filename);
    if (!from) return {};
    return onRelativeImports((node, specifier) => {
      const to = folderOf(path.resolve(path.dirname(context.filename), specifier));
      if (!to || to === from) return;
      folderGraph ??= readFolderGraph();
      const back = importPath(folderGraph, to, from);
      if (back) context.report({ node, messageId: 'circle', data: { circle: [from, ...back].join(' → ') } });
    });
  },
};

const folderEntry = {
  meta: {
    type: 'problem',
    docs: { description: 'From outside a top folder of src, import only its index.' },
    messages: {
      pastIndex: 'Import src/{{folder}} through its index ("{{entry}}"), which hands on what other folders use.',
    },
    schema: [],
  },
  create(context) {
    const from = folderOf(context.filename);
    if (!from) return {};
    const fromTest = isTest(context.filename);
    return onRelativeImports((node, specifier) => {
      // Pictures and style sheets are files, not modules with an index.
      if (!['', '.ts', '.tsx', '.js'].includes(path.extname(specifier))) return;
      const target = path.resolve(path.dirname(context.filename), specifier);
      const to = folderOf(target);
      if (!to || to === from || (fromTest && isTestHelper(target))) return;
      const inside = path.relative(path.join(SRC, to), target);
      if (inside === '' || inside === 'index') return;
      const entry = path.relative(path.dirname(context.filename), path.join(SRC, to));
      context.report({ node, messageId: 'pastIndex', data: { folder: to, entry } });
    });
  },
};

export const folderRules = { rules: { 'no-folder-cycle': noFolderCycle, 'folder-entry': folderEntry } };
