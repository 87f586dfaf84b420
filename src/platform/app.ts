// What the host tells about the program and the system.
import { invoke } from './bridge';

/** The application's version, for example "0.2.1". */
export function getVersion(): Promise<string> {
  return invoke<string>('app.version');
}

/** The system accent and its shades, each "#rrggbb". */
export interface AccentPalette {
  accent: string;
  light1: string;
  light2: string;
  light3: string;
  dark1: string;
  dark2: string;
  dark3: string;
}

/** The system's accent colours, or null when the desktop offers none. Never rejects on the host's part. */
export function systemAccent(): Promise<AccentPalette | null> {
  return invoke<AccentPalette | null>('system_accent');
}
