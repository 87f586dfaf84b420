import type { DirEntry, FileSystem } from '../../platform';

type Operation = keyof FileSystem;

interface Failure {
  op: Operation;
  matches: (path: string) => boolean;
  /** How many more calls fail; Infinity for every call. */
  remaining: number;
  message: string;
}

export interface RecordedWrite {
  op: 'writeTextFile' | 'rename' | 'copyFile' | 'remove' | 'mkdir';
  path: string;
  bytes: number;
}

function parentOf(path: string): string {
  const cut = path.lastIndexOf('/');
  return cut <= 0 ? '/' : path.slice(0, cut);
}

/**
 * A file system held in maps, with "/" paths, for tests. `failOn` makes chosen calls reject so the
 * error paths of the persistence code can be driven; `writes` records every change for assertions.
 */
export class MemoryFileSystem implements FileSystem {
  readonly files = new Map<string, string>();
  readonly dirs = new Set<string>(['/']);
  readonly writes: RecordedWrite[] = [];
  private failures: Failure[] = [];

  failOn(
    op: Operation,
    path: string | RegExp | ((path: string) => boolean),
    options: { times?: number; message?: string } = {},
  ): void {
    const matches =
      typeof path === 'string'
        ? (p: string) => p === path
        : path instanceof RegExp
          ? (p: string) => path.test(p)
          : path;
    this.failures.push({
      op,
      matches,
      remaining: options.times ?? Infinity,
      message: options.message ?? `${op} failed`,
    });
  }

  clearFailures(): void {
    this.failures = [];
  }

  /** The files and folders as they are now, as a later run of the program would find them. */
  copy(): MemoryFileSystem {
    const copy = new MemoryFileSystem();
    for (const [path, text] of this.files) copy.files.set(path, text);
    for (const dir of this.dirs) copy.dirs.add(dir);
    return copy;
  }

  /** Seeds a file, making its folders. */
  put(path: string, text: string): void {
    this.makeDirs(parentOf(path));
    this.files.set(path, text);
  }

  read(path: string): string | undefined {
    return this.files.get(path);
  }

  list(folder: string): string[] {
    return [...this.files.keys()]
      .filter((p) => parentOf(p) === folder)
      .map((p) => p.slice(folder.length + 1))
      .sort();
  }

  async exists(path: string): Promise<boolean> {
    this.check('exists', path);
    return this.files.has(path) || this.dirs.has(path);
  }

  async mkdir(path: string): Promise<void> {
    this.check('mkdir', path);
    if (this.files.has(path)) throw new Error(`mkdir ${path}: a file is in the way`);
    this.makeDirs(path);
    this.writes.push({ op: 'mkdir', path, bytes: 0 });
  }

  async readDir(path: string): Promise<DirEntry[]> {
    this.check('readDir', path);
    if (!this.dirs.has(path)) throw new Error(`readDir ${path}: no such folder`);
    const entries: DirEntry[] = [];
    for (const dir of this.dirs) {
      if (dir !== path && parentOf(dir) === path)
        entries.push({ name: dir.slice(path.length + 1), isFile: false, isDirectory: true });
    }
    for (const file of this.files.keys()) {
      if (parentOf(file) === path)
        entries.push({ name: file.slice(path.length + 1), isFile: true, isDirectory: false });
    }
    return entries.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  }

  async readTextFile(path: string): Promise<string> {
    this.check('readTextFile', path);
    const text = this.files.get(path);
    if (text === undefined) throw new Error(`read ${path}: no such file`);
    return text;
  }

  async writeTextFile(path: string, text: string): Promise<void> {
    this.check('writeTextFile', path);
    this.requireDir(parentOf(path), path);
    if (this.dirs.has(path)) throw new Error(`write ${path}: is a folder`);
    this.files.set(path, text);
    this.writes.push({ op: 'writeTextFile', path, bytes: new TextEncoder().encode(text).length });
  }

  async remove(path: string): Promise<void> {
    this.check('remove', path);
    if (this.files.delete(path)) {
      this.writes.push({ op: 'remove', path, bytes: 0 });
      return;
    }
    if (!this.dirs.has(path)) throw new Error(`remove ${path}: no such file or folder`);
    const inside = (p: string) => p === path || p.startsWith(`${path}/`);
    for (const file of [...this.files.keys()]) if (inside(file)) this.files.delete(file);
    for (const dir of [...this.dirs]) if (inside(dir)) this.dirs.delete(dir);
    this.writes.push({ op: 'remove', path, bytes: 0 });
  }

  async rename(from: string, to: string): Promise<void> {
    this.check('rename', from);
    this.check('rename', to);
    if (this.dirs.has(from)) return this.renameFolder(from, to);
    const text = this.files.get(from);
    if (text === undefined) throw new Error(`rename ${from}: no such file`);
    this.requireDir(parentOf(to), to);
    this.files.delete(from);
    this.files.set(to, text);
    this.writes.push({ op: 'rename', path: to, bytes: 0 });
  }

  async copyFile(from: string, to: string): Promise<void> {
    this.check('copyFile', from);
    this.check('copyFile', to);
    const text = this.files.get(from);
    if (text === undefined) throw new Error(`copy ${from}: no such file`);
    this.requireDir(parentOf(to), to);
    this.files.set(to, text);
    this.writes.push({ op: 'copyFile', path: to, bytes: new TextEncoder().encode(text).length });
  }

  /** As the system's rename: the target may be missing or an empty folder. */
  private renameFolder(from: string, to: string): void {
    this.requireDir(parentOf(to), to);
    const inside = (p: string, folder: string) => p === folder || p.startsWith(`${folder}/`);
    if (this.files.has(to) || [...this.files.keys(), ...this.dirs].some((p) => p !== to && inside(p, to))) {
      throw new Error(`rename ${from} to ${to}: target not empty`);
    }
    const moved = (p: string) => to + p.slice(from.length);
    for (const [file, text] of [...this.files]) {
      if (!inside(file, from)) continue;
      this.files.delete(file);
      this.files.set(moved(file), text);
    }
    for (const dir of [...this.dirs]) {
      if (!inside(dir, from)) continue;
      this.dirs.delete(dir);
      this.dirs.add(moved(dir));
    }
    this.writes.push({ op: 'rename', path: to, bytes: 0 });
  }

  private makeDirs(path: string): void {
    for (let dir = path; dir !== '/' && !this.dirs.has(dir); dir = parentOf(dir)) this.dirs.add(dir);
  }

  private requireDir(dir: string, path: string): void {
    if (!this.dirs.has(dir)) throw new Error(`${path}: folder ${dir} does not exist`);
  }

  private check(op: Operation, path: string): void {
    const failure = this.failures.find((f) => f.op === op && f.remaining > 0 && f.matches(path));
    if (!failure) return;
    failure.remaining -= 1;
    throw new Error(failure.message);
  }
}
