// The sound queue's far end: a ring of samples the page posts once per played frame (int16 at
// the board's 48 kHz), read out one render quantum at a time, resampled when the context runs at
// another rate. It reports what it took so the page's rate control knows the queue's depth.
class VtrnSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(1 << 15);
    this.read = 0;        // positions in the ring (samples, unwrapped)
    this.write = 0;
    this.frac = 0;        // resampling position between two input samples
    this.step = 48000 / sampleRate;
    this.stats = { received: 0, consumed: 0, blocks: 0, underruns: 0, dropped: 0, padded: 0, peak: 0, quanta: 0 };
    this.started = false; // no underrun is counted before the first block
    this.port.onmessage = (e) => {
      const d = e.data;
      if (d.samples) this.push(d.samples);
      if (d.clear) { this.stats.consumed += this.write - this.read; this.read = this.write; this.started = false; }
    };
    this.port.postMessage({ consumed: 0, queued: 0, stats: this.stats });  // ready for blocks
  }

  push(samples) {
    const ring = this.ring;
    const mask = ring.length - 1;
    let n = samples.length;
    // A queue far beyond any target is a backlog (the page was stopped): the oldest goes.
    if (this.write - this.read + n > ring.length) {
      const drop = this.write - this.read + n - ring.length;
      this.read += drop;
      this.stats.consumed += drop;  // taken out of the queue, as far as the page's count goes
      this.stats.dropped += drop;
    }
    for (let i = 0; i < n; ++i) ring[(this.write + i) & mask] = samples[i] / 32768;
    this.write += n;
    this.stats.received += n;
    this.stats.blocks += 1;
    this.started = true;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const ring = this.ring;
    const mask = ring.length - 1;
    let short = false;
    for (let i = 0; i < left.length; ++i) {
      if (this.write - this.read < 2) {
        left[i] = 0;
        short = true;
        continue;
      }
      const a = ring[this.read & mask];
      const b = ring[(this.read + 1) & mask];
      const v = a + (b - a) * this.frac;
      left[i] = v;
      if (v > this.stats.peak) this.stats.peak = v;
      this.frac += this.step;
      while (this.frac >= 1) { this.frac -= 1; this.read += 1; this.stats.consumed += 1; }
    }
    if (short) {
      if (this.started) this.stats.underruns += 1; else this.stats.padded += left.length;
    }
    for (let c = 1; c < out.length; ++c) out[c].set(left);
    if ((++this.stats.quanta & 3) === 0) {
      this.port.postMessage({ consumed: this.stats.consumed, queued: this.write - this.read, stats: this.stats });
    }
    return true;
  }
}

registerProcessor('vtrn-sound', VtrnSound);
