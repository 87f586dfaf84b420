// Card-store actions note which placements they touched so the spatial index can update only those
// entries instead of comparing every placement on each move.

let noted: string[] = [];

export function notePlacementDelta(ids: Iterable<string>): void {
  for (const id of ids) noted.push(id);
}

/** The ids noted since the last call, or null when none were. */
export function consumePlacementDelta(): string[] | null {
  if (noted.length === 0) return null;
  const ids = noted;
  noted = [];
  return ids;
}
