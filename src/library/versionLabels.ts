// Labels of the version list: when a version was saved and how its length differs from now.

const DAY_MS = 86_400_000;

function midnight(t: number): number {
  const d = new Date(t);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

export function fmtWhen(time: number, now: number = Date.now()): string {
  const d = new Date(time);
  const hm = d.toLocaleTimeString('zh-TW', { hour: '2-digit', minute: '2-digit', hour12: false });
  // Rounding makes a day of 23 or 25 hours count as one.
  const days = Math.round((midnight(now) - midnight(time)) / DAY_MS);
  if (days === 0) return `今天 ${hm}`;
  if (days === 1) return `昨天 ${hm}`;
  const md = `${d.getMonth() + 1}/${d.getDate()}`;
  return d.getFullYear() === new Date(now).getFullYear() ? `${md} ${hm}` : `${d.getFullYear()}/${md} ${hm}`;
}

/** Length in UTF-16 units once every white-space character is gone. */
export function visibleLength(text: string): number {
  return text.replace(/\s/gu, '').length;
}

export function deltaLabel(versionMd: string, currentMd: string): string {
  const d = visibleLength(versionMd) - visibleLength(currentMd);
  if (d === 0) return '字數跟現在一樣';
  return d > 0 ? `比現在多 ${d} 字` : `比現在少 ${-d} 字`;
}
