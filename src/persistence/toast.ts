import type { appToast } from '../lib';

/** The page's toast service, passed in so the persistence code can be driven without a screen. */
export type Toast = typeof appToast;
