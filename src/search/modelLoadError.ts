// Why the semantic model could not be loaded, said so the user knows what it needs: the model is
// downloaded once, on first use, and needs a connection to the model hub for that.

export const MODEL_DOWNLOAD = (host: string) => `模型(約 110 MB)在第一次使用時從 ${host} 下載,需要網路連線`;

const UNITS = 160;

/** What went wrong, from the failure the inference library or the network gave. */
function whatFailed(error: unknown, host: string): string {
  const message = error instanceof Error ? error.message : String(error);
  // Each engine words a refused connection its own way: "Failed to fetch", "Load failed", "NetworkError…".
  if (error instanceof TypeError && /fetch|load failed|network/i.test(message)) {
    return `連不上 ${host}:這台電腦沒有網路,或連線被防火牆、代理擋下了`;
  }
  // A web page where a model file should be: a proxy's or a captive portal's.
  if (/token '<'|<html|<!doctype/i.test(message))
    return `${host} 回的是網頁而不是模型檔,下載可能被代理或網路入口擋下了`;
  if (/unauthorized|forbidden/i.test(message)) return `${host} 拒絕了下載(被擋下,或需要登入)`;
  if (/could not locate file|not found/i.test(message)) return `${host} 上找不到模型檔`;
  if (/internal server error|service unavailable|bad gateway/i.test(message))
    return `${host} 的伺服器出錯了,請稍後再試`;
  if (/protobuf|unexpected end|unexpected eof|truncat|corrupt|json parse|invalid wire/i.test(message)) {
    return '下載到的模型檔不完整或已損壞(可能是下載中斷),請再試一次';
  }
  return `載入時出錯:${message.replace(/\s+/g, ' ').trim().slice(0, UNITS)}`;
}

/** One sentence for the search bar: what the model needs, then what failed. */
export function modelLoadError(error: unknown, host: string): Error {
  return new Error(`${MODEL_DOWNLOAD(host)}。${whatFailed(error, host)}`, { cause: error });
}
