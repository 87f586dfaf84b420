export { AppDialogs } from './AppDialogs';
