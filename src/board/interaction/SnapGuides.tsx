// The snap guides of a live drag, in world coordinates above the live cards.

import { useSnapStore } from '../../canvas';

export function SnapGuides() {
  const guides = useSnapStore((s) => s.guides);
  return (
    <>
      {guides.map((g) =>
        g.axis === 'vertical' ? (
          <div
            key={`v${g.x}`}
            className="vellora-snap-guide"
            style={{ left: g.x, top: g.minY, width: 0, height: g.maxY - g.minY, borderLeftWidth: 1 }}
          />
        ) : (
          <div
            key={`h${g.y}`}
            className="vellora-snap-guide"
            style={{ left: g.minX, top: g.y, width: g.maxX - g.minX, height: 0, borderTopWidth: 1 }}
          />
        ),
      )}
    </>
  );
}
