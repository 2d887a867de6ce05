// Sound for the page: an AudioContext at the board's 48 kHz (or what the browser gives), an
// AudioWorklet holding the queue, and what the page needs for its rate control: how many samples
// wait in the queue now. Started from a click, key or touch (browsers allow sound only then).

export class Sound {
  constructor() {
    this.context = null;
    this.node = null;
    this.sent = 0;          // samples posted since the start
    this.consumed = 0;      // what the worklet reported it took
    this.reportedAt = 0;    // when (context time, seconds)
    this.stats = null;
    this.muted = false;
    this.error = '';
    this.ready = false;     // the worklet has answered
  }

  // Starts the context; call from an input event. Resolves whether sound runs.
  async start() {
    if (this.context) {
      if (this.context.state !== 'running') await this.context.resume().catch(() => {});
      return this.running();
    }
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      try {
        this.context = new Context({ sampleRate: 48000, latencyHint: 'interactive' });
      } catch {
        this.context = new Context({ latencyHint: 'interactive' });  // resampled in the worklet
      }
      await this.context.audioWorklet.addModule('audio-worklet.js');
      this.node = new AudioWorkletNode(this.context, 'vtrn-sound', { numberOfInputs: 0, outputChannelCount: [2] });
      this.gain = this.context.createGain();
      this.node.connect(this.gain).connect(this.context.destination);
      // Blocks are posted once the worklet has said it is there (none is lost before).
      const ready = new Promise((resolve) => {
        this.node.port.onmessage = (e) => {
          this.consumed = e.data.consumed;
          this.stats = e.data.stats;
          this.reportedAt = this.context.currentTime;
          resolve();
        };
      });
      this.setMuted(this.muted);
      if (this.context.state !== 'running') await this.context.resume().catch(() => {});
      await Promise.race([ready, new Promise((r) => setTimeout(r, 2000))]);
      this.ready = !!this.stats;
    } catch (e) {
      this.error = String(e && e.message ? e.message : e);
      this.context = null;
    }
    return this.running();
  }

  running() { return !!this.context && this.ready && this.context.state === 'running'; }

  // The device clock in milliseconds (null while sound does not run).
  clockMs() { return this.running() ? this.context.currentTime * 1000 : null; }

  // Samples of the board's rate still waiting: posted less taken, less what was played since
  // the worklet's last report.
  queued() {
    if (!this.running()) return 0;
    const since = Math.max(0, this.context.currentTime - this.reportedAt) * 48000;
    return Math.max(0, Math.round(this.sent - this.consumed - since));
  }

  push(samples) {
    if (!this.node || samples.length === 0) return;
    this.sent += samples.length;
    this.node.port.postMessage({ samples }, [samples.buffer]);
  }

  // Empties the queue (pause, a state loaded): the next block primes it again.
  clear() {
    if (!this.node) return;
    this.node.port.postMessage({ clear: true });
    this.consumed = this.sent;
  }

  setMuted(muted) {
    this.muted = muted;
    if (this.gain) this.gain.gain.value = muted ? 0 : 1;
  }

  // Suspends the device while the page does not play (tab hidden, paused).
  suspend() { if (this.context && this.context.state === 'running') this.context.suspend(); }
  resume() { if (this.context && this.context.state === 'suspended') this.context.resume().catch(() => {}); }
}
