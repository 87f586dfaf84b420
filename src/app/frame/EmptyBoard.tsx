import { visibleCenterWorld } from '../../canvas';
import { createCardAt } from '../../actions';
import { useCardStore } from '../../store';
import { ILLUSTRATIONS } from '../../lib';
import { useBoardInsets } from '../toolbar/useBoardInsets';
import './frame.css';

/** The invitation shown while no card is placed; cards that live only in the library do not count. */
export function EmptyBoard() {
  const empty = useCardStore((s) => s.placements.size === 0);
  const { left, right } = useBoardInsets();
  if (!empty) return null;
  return (
    <div className="vellora-empty-board" style={{ left, right }}>
      <div className="vellora-empty-board-inner">
        <img src={ILLUSTRATIONS.emptyBoard} width={200} height={200} alt="" draggable={false} />
        <h2>白板上還沒有卡片</h2>
        <p>一張卡寫一個想法。之後把相關的卡連起來,它們就會長成網。</p>
        <button
          type="button"
          className="vellora-empty-board-btn"
          onClick={() => {
            const centre = visibleCenterWorld();
            createCardAt(centre.x, centre.y);
          }}
        >
          寫第一張卡
        </button>
      </div>
    </div>
  );
}
