// One recording from the microphone: compressed audio in one-second slices and an input level.

export const RECORDING_TYPES = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4', 'audio/ogg;codecs=opus'];
export const NO_MIC_API = '這個環境沒有麥克風 API';
export const NOT_RECORDING = '沒有在錄音';
const SLICE_MS = 1000;
const FULL_SWING = 90;

export interface VoiceRecording {
  blob: Blob;
  mimeType: string;
  durationMs: number;
}

/** The first type the recorder supports, or undefined to leave the choice to it. */
export function pickRecordingType(isSupported: (type: string) => boolean): string | undefined {
  return RECORDING_TYPES.find((type) => isSupported(type));
}

/** The upload's file name by the recording's type. */
export function uploadName(mimeType: string): string {
  if (mimeType.includes('mp4')) return 'speech.mp4';
  if (mimeType.includes('ogg')) return 'speech.ogg';
  return 'speech.webm';
}

/** The peak distance of byte samples from silence (128), as 0..1; a swing of 90 is full scale. */
export function levelOf(samples: Uint8Array): number {
  let peak = 0;
  for (const sample of samples) peak = Math.max(peak, Math.abs(sample - 128));
  return Math.min(1, peak / FULL_SWING);
}

export class VoiceRecorder {
  private stream: MediaStream | null = null;
  private recorder: MediaRecorder | null = null;
  private slices: Blob[] = [];
  private startedAt = 0;
  private audio: AudioContext | null = null;
  private analyser: AnalyserNode | null = null;
  private samples: Uint8Array<ArrayBuffer> | null = null;

  async start(): Promise<void> {
    if (!navigator.mediaDevices?.getUserMedia) throw new Error(NO_MIC_API);
    const stream = await navigator.mediaDevices.getUserMedia({
      audio: { echoCancellation: true, noiseSuppression: true },
    });
    this.stream = stream;
    try {
      const type = pickRecordingType((t) => MediaRecorder.isTypeSupported(t));
      const recorder = new MediaRecorder(stream, type ? { mimeType: type } : undefined);
      this.slices = [];
      recorder.ondataavailable = (event) => {
        if (event.data.size > 0) this.slices.push(event.data);
      };
      recorder.start(SLICE_MS);
      this.recorder = recorder;
      this.startedAt = performance.now();
    } catch (error) {
      this.cleanUp();
      throw error;
    }
    this.startMeter(stream);
  }

  private startMeter(stream: MediaStream): void {
    try {
      if (typeof AudioContext === 'undefined') return;
      const audio = new AudioContext();
      const analyser = audio.createAnalyser();
      analyser.fftSize = 256;
      audio.createMediaStreamSource(stream).connect(analyser);
      this.audio = audio;
      this.analyser = analyser;
      this.samples = new Uint8Array(analyser.fftSize);
    } catch {
      this.analyser = null;
      this.samples = null;
    }
  }

  level(): number {
    if (!this.analyser || !this.samples) return 0;
    this.analyser.getByteTimeDomainData(this.samples);
    return levelOf(this.samples);
  }

  elapsedMs(): number {
    return this.startedAt === 0 ? 0 : performance.now() - this.startedAt;
  }

  async stop(): Promise<VoiceRecording> {
    const recorder = this.recorder;
    if (!recorder) throw new Error(NOT_RECORDING);
    // A microphone that went away has stopped the recorder already; what it recorded still counts.
    if (recorder.state !== 'inactive') {
      await new Promise<void>((resolve) => {
        recorder.addEventListener('stop', () => resolve(), { once: true });
        recorder.stop();
      });
    }
    const mimeType = recorder.mimeType || 'audio/webm';
    const blob = new Blob(this.slices, { type: mimeType });
    const durationMs = this.elapsedMs();
    this.cleanUp();
    return { blob, mimeType, durationMs };
  }

  cancel(): void {
    try {
      this.recorder?.stop();
    } catch {
      // Already stopped.
    }
    this.cleanUp();
  }

  private cleanUp(): void {
    for (const track of this.stream?.getTracks() ?? []) track.stop();
    void this.audio?.close().catch(() => {});
    this.recorder = null;
    this.stream = null;
    this.audio = null;
    this.analyser = null;
    this.samples = null;
  }
}
