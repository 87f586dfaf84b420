// Absolute paths on either kind of host: "/" for bases that begin with "/", "\" otherwise.

export function trimEnd(path: string): string {
  return path.replace(/[/\\]+$/, '');
}

export function separatorOf(base: string): '/' | '\\' {
  return base.startsWith('/') ? '/' : '\\';
}

/** Joins a base and a relative path written with "/". */
export function joinPath(base: string, rel: string): string {
  const sep = separatorOf(base);
  return `${trimEnd(base)}${sep}${rel.split('/').join(sep)}`;
}
