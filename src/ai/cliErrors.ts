// How a command-line tool that ended with a failure is worded: its exit code and its own last
// meaningful line inside a sentence, and the way out for the failures users meet most.
import { cutUnits } from '../lib';
import { detectUsageLimit, type AiUsageLimitError } from './aiErrors';

export type CliTool = 'claude' | 'codex';

export const NOT_LOGGED_IN: Record<CliTool, string> = {
  claude: 'claude 還沒登入:請在終端機執行 claude,輸入 /login 完成登入,然後回來再問一次。',
  codex: 'codex 還沒登入:請在終端機執行 codex login 完成登入,然後回來再問一次。',
};

export const NODE_HINT =
  '提示:這支 CLI 是 Node 程式,但系統找不到 node。請安裝 Node.js(https://nodejs.org/)後重開Tavik再試。';

const NOT_LOGGED_IN_MARKS = /not logged in|\/login\b|codex login|please log ?in/i;
const LINE_UNITS = 300;

/** The last line of the tool's standard output that holds more than blanks, cut. */
export function lastOutputLine(output: string): string {
  const lines = output.split('\n').filter((line) => line.trim() !== '');
  return cutUnits((lines.at(-1) ?? '').trim(), LINE_UNITS);
}

export const CODEX_SILENT_ERROR = 'codex 回報了錯誤但沒有訊息';

/** The error for codex reporting a failed turn in its event stream, although it exited with 0. */
export function codexReportedError(message: string): Error | AiUsageLimitError {
  const limit = detectUsageLimit(message);
  if (limit) return limit;
  if (NOT_LOGGED_IN_MARKS.test(message)) return new Error(NOT_LOGGED_IN.codex);
  return new Error(message === CODEX_SILENT_ERROR ? message : `codex 回報錯誤:${message}`);
}

export interface ToolExit {
  tool: CliTool;
  code: number;
  /** The host's pick from standard error, backtraces cut; may be empty. */
  stderrLine: string;
  /** What the tool said on standard output: claude's text, or codex's reported error. */
  outputLine: string;
}

/** The error for a tool that exited with a code other than 0. */
export function toolExitError({ tool, code, stderrLine, outputLine }: ToolExit): Error | AiUsageLimitError {
  const said = [stderrLine, outputLine].filter((line) => line !== '');
  const limit = detectUsageLimit(said.join('\n'));
  if (limit) return limit;
  if (said.some((line) => NOT_LOGGED_IN_MARKS.test(line))) return new Error(NOT_LOGGED_IN[tool]);
  const own = said[0];
  if (code === 127 && stderrLine.includes('node'))
    return new Error(`${tool} 無法執行(結束碼 127):${stderrLine}\n${NODE_HINT}`);
  const what = code > 128 && code <= 192 ? `被系統中止了(結束碼 ${code})` : `執行失敗(結束碼 ${code})`;
  return new Error(own === undefined ? `${tool} ${what},沒有留下任何訊息。` : `${tool} ${what}:${own}`);
}
