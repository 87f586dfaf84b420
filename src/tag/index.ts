export { registerTag, renameTag, unregisterTag, useTagStore } from './tagStore';
export { consumeInlineTags, extractCardTags, isValidTag } from './tags';
