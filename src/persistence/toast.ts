import type { appToast } from '../app/ui';

/** The page's toast service, passed in so the persistence code can be driven without a screen. */
export type Toast = typeof appToast;
