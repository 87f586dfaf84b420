// A few rules that keep the page's shape: layers that only import downward, no import circles between files
// or folders, one door to the host, named re-exports, and errors that are Errors.
import js from '@eslint/js';
import { createNodeResolver, importX } from 'eslint-plugin-import-x';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { folderRules } from './eslint/folders.js';

// Lowest first; a folder may import its own layer and the ones below, never one above.
const LAYERS = [
  ['lib'],
  ['platform'],
  ['session'],
  ['tag'],
  ['store', 'history'],
  ['persistence'],
  ['card'],
  ['canvas'],
  ['actions'],
  ['search', 'ai', 'voice', 'import'],
  ['board', 'section', 'link', 'library'],
  ['app'],
];

const layerZones = LAYERS.slice(0, -1).flatMap((layer, index) =>
  layer.map((folder) => ({
    target: `./src/${folder}`,
    from: LAYERS.slice(index + 1)
      .flat()
      .map((higher) => `./src/${higher}`),
    message: `src/${folder} sits below these folders; pass what it needs in from the layer that calls it.`,
  })),
);

const BRIDGE_GLOBALS = ['__TAVIK__', 'webkit'];
const bridgeMessage = 'Only src/platform/ talks to the host; use its wrappers.';
const paintMessage = 'A paint reads the stores only through its snapshot: take it from PaintSources.';

export default tseslint.config(
  { ignores: ['dist/', 'dist-test/', 'host/', 'node_modules/', '.tmp/', 'bench/**/results/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
      globals: { ...globals.browser, ...globals.node },
    },
    plugins: { 'import-x': importX, 'react-hooks': reactHooks },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createNodeResolver({ extensions: ['.ts', '.tsx', '.js'] })],
    },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-restricted-paths': ['error', { zones: layerZones }],
      'no-restricted-syntax': [
        'error',
        { selector: 'ExportAllDeclaration', message: 'Name what a module hands on instead of `export *`.' },
      ],
      '@typescript-eslint/only-throw-error': 'error',
      'no-throw-literal': 'off',
      'prefer-promise-reject-errors': 'off',
      '@typescript-eslint/prefer-promise-reject-errors': 'error',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
    },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    plugins: { tavik: folderRules },
    // Only the page's own folders: e2e/ and bench/ reach into src as they need.
    rules: { 'tavik/no-folder-cycle': 'error', 'tavik/folder-entry': 'error' },
  },
  {
    files: ['src/**/*.{ts,tsx}'],
    ignores: ['src/platform/**'],
    rules: {
      'no-restricted-globals': ['error', ...BRIDGE_GLOBALS.map((name) => ({ name, message: bridgeMessage }))],
      'no-restricted-properties': [
        'error',
        ...BRIDGE_GLOBALS.map((property) => ({ property, message: bridgeMessage })),
      ],
    },
  },
  {
    // A paint reads the stores once, in its snapshot (paintSources.ts): the rest of paint/ is handed what it shows.
    files: ['src/canvas/paint/**/*.ts'],
    ignores: ['src/canvas/paint/paintSources.ts', 'src/canvas/paint/**/*.test.ts'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { group: ['**/cameraStore', '**/linkDraftStore'], allowTypeImports: true, message: paintMessage },
            // The stores' hooks, taken through their folders' indexes.
            {
              group: ['**/store', '**/session'],
              importNamePattern: '^use',
              allowTypeImports: true,
              message: paintMessage,
            },
            {
              group: ['**/card'],
              importNames: ['subscribeBoardLook', 'pal', 'selectColor', 'isForcedColors'],
              message: paintMessage,
            },
          ],
        },
      ],
    },
  },
  {
    files: ['**/*.{js,mjs}'],
    languageOptions: { globals: globals.node },
  },
);
