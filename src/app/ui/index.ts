export { AppDialogs } from './AppDialogs';
export { installTooltips } from './tooltips';
