import { appToast, failMessage } from '../lib';

const CANCELLED = '已取消';
const EXPORT_NEXT = '再試一次;還是不行,換一個存檔的位置試試。';

type Result = { ok: true } | { ok: false; reason: string };

/** Runs an export and reports it: success with its message, failure with its reason, a cancel silently. */
export async function reportExport<R extends Result>(
  run: () => Promise<R>,
  success: (result: R & { ok: true }) => string,
  logTag: string,
): Promise<void> {
  try {
    const result = await run();
    if (result.ok) appToast(success(result as R & { ok: true }), 'success');
    else if (result.reason !== CANCELLED) appToast(failMessage('匯出', result.reason), 'error');
  } catch (error) {
    console.error(logTag, error);
    appToast(failMessage('匯出', null, EXPORT_NEXT), 'error');
  }
}
