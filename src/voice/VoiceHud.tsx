// The pill at the bottom of the window while dictating: time and level, then the transcription's progress.
import { useEffect, useState } from 'react';
import { sampleRecorder, useVoiceStore } from './voiceStore';
import './voice.css';

const SAMPLE_MS = 100;
const MIN_FILL = 0.04;

/** Minutes, a colon and two-digit seconds, seconds rounded down. */
export function formatElapsed(ms: number): string {
  const seconds = Math.floor(Math.max(0, ms) / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

function RecordingRow({ forCard }: { forCard: boolean }) {
  const [sample, setSample] = useState(() => sampleRecorder() ?? { elapsedMs: 0, level: 0 });
  useEffect(() => {
    const timer = setInterval(() => setSample(sampleRecorder() ?? { elapsedMs: 0, level: 0 }), SAMPLE_MS);
    return () => clearInterval(timer);
  }, []);
  const { stopAndTranscribe, cancel } = useVoiceStore.getState();
  return (
    <>
      <span className="vellora-voice-dot" aria-hidden="true" />
      <span className="vellora-voice-time">{formatElapsed(sample.elapsedMs)}</span>
      <span className="vellora-voice-meter" aria-hidden="true">
        <span className="vellora-voice-meter-fill" style={{ width: `${Math.max(MIN_FILL, sample.level) * 100}%` }} />
      </span>
      <span className="vellora-voice-target">{forCard ? '加進這張卡' : '轉成新卡片'}</span>
      <button type="button" className="vellora-voice-btn is-primary" onClick={() => void stopAndTranscribe()}>
        停止並轉文字
      </button>
      <button type="button" className="vellora-voice-btn" onClick={cancel}>
        丟掉
      </button>
    </>
  );
}

export function VoiceHud() {
  const phase = useVoiceStore((s) => s.phase);
  const cardId = useVoiceStore((s) => s.cardId);
  if (phase === 'idle') return null;
  return (
    <div className="vellora-voice-hud" role="status">
      {phase === 'recording' ? (
        <RecordingRow forCard={cardId !== null} />
      ) : (
        <>
          <span className="vellora-voice-spinner" aria-hidden="true" />
          <span>{phase === 'transcribing' ? '轉文字中…' : '整理中…'}</span>
          <button type="button" className="vellora-voice-btn" onClick={() => useVoiceStore.getState().cancel()}>
            取消
          </button>
        </>
      )}
    </div>
  );
}
