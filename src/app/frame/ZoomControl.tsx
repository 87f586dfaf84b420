import { ZOOM_STEP, zoomAroundCenter, zoomTo, useCameraStore } from '../../canvas';
import { IconMinus, IconPlus } from '../../lib';
import './frame.css';

export function ZoomControl() {
  const pct = useCameraStore((s) => Math.round(s.zoom * 100));
  return (
    <div className="vellora-zoom" role="group" aria-label="縮放">
      <button type="button" aria-label="縮小" title="縮小(Ctrl+-)" onClick={() => zoomAroundCenter(1 / ZOOM_STEP)}>
        <IconMinus />
      </button>
      <button
        type="button"
        className="vellora-zoom-pct"
        aria-label={`目前 ${pct}%,點一下回到 100%`}
        title="回到 100%(Ctrl+0)"
        onClick={() => zoomTo(1)}
      >
        {pct}%
      </button>
      <button type="button" aria-label="放大" title="放大(Ctrl+=)" onClick={() => zoomAroundCenter(ZOOM_STEP)}>
        <IconPlus />
      </button>
    </div>
  );
}
