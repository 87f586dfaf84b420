/** The one sentence for an operation that failed without changing any card; shown in an error toast. */
export function failMessage(action: string, reason?: string | null, next = '再試一次。'): string {
  const because = reason ? `(${reason})` : '';
  return `${action}沒有完成${because},卡片都沒有變動。${next}`;
}
