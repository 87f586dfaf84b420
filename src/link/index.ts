export { LinkRenderer } from './LinkRenderer';
