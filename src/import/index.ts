export { finalizeImport, type ImportRecord, type ImportReport } from './dedupeAndReport';
export {
  parseFiles,
  parseFolder,
  parseHeptabaseOrObsidian,
  parsePastedMarkdown,
  type ParseResult,
  type PickedFile,
} from './parsers';
