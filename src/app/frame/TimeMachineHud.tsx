import { useEffect } from 'react';
import { jumpToCard } from '../../canvas';
import { ILLUSTRATIONS } from '../../lib';
import { noticeLine, useTimeMachineNotice } from './timeMachine';
import './frame.css';

export const SHOW_MS = 6000;

export function TimeMachineHud() {
  const notice = useTimeMachineNotice((s) => s.notice);

  useEffect(() => {
    if (!notice) return;
    const timer = setTimeout(() => useTimeMachineNotice.getState().clear(), SHOW_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  if (!notice) return null;
  return (
    <button
      key={notice.nonce}
      type="button"
      role="status"
      className="vellora-timemachine-hud"
      title="點一下回到這張卡"
      onClick={() => jumpToCard(notice.cardId, true)}
    >
      <img src={ILLUSTRATIONS.timeMachine} width={56} height={56} alt="" draggable={false} />
      <span className="vellora-timemachine-text">
        <span className="vellora-timemachine-title">{notice.title}</span>
        <span className="vellora-timemachine-days">{noticeLine(notice.days)}</span>
      </span>
    </button>
  );
}
