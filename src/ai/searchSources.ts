// What retrieval reads of search: the full-text and semantic searches and whether the semantic
// model has loaded in this run. Kept behind one seam so retrieval can be run on fixed hits.
import { searchFulltext, searchSemantic, useSemanticStatus } from '../search';

export interface SearchHit {
  id: string;
  score: number;
}

export interface SearchSources {
  modelReady(): boolean;
  searchSemantic(query: string, limit: number): Promise<readonly SearchHit[]>;
  searchFulltext(query: string, limit: number): readonly SearchHit[];
}

export const searchSources: SearchSources = {
  modelReady: () => useSemanticStatus.getState().modelReady,
  searchSemantic,
  searchFulltext,
};
