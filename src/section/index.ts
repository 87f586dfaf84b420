export { SectionRenderer } from './SectionRenderer';
