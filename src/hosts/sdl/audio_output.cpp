// SDL audio queue: exact format check, the backlog bound and the queue's statistics.
#include "hosts/sdl/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "board/board.h"
#include "platform/diagnostics.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/shell.h"
#include "hosts/sdl/pacing.h"
#include "platform/diagnostics.h"
#include "ui/run/actions.h"
#include "ui/run/audio_problem.h"
#include "session/session.h"

// Feeds the board's samples to an SDL device in queue mode and steers the queue's depth towards a
// target. open_audio has to succeed first; while the device is 0, the functions that queue, drop
// or pause return at once. For each block queue_frame_audio passes the depth and the time since
// the last one to prepare_audio_block and queues the result. host.audio.rate carries the control
// state between calls, and clearing the queue goes together with request_audio_prime. resting
// records a paused device, which the next queued block starts again.
std::string unexpected_audio_format_text(int frequency, int format, int channels) {
  char text[96];
  std::snprintf(text, sizeof text, "unexpected SDL2 audio format: %d Hz, format 0x%04x, %d ch", frequency, format,
                channels);
  return text;
}

void open_audio(SdlHost& host) {
  // SDL returns 0 for a device that did not open, so 0 stands for none here, and a call with a
  // device already open changes nothing.
  if (!host.play.settings.sound_enabled || host.audio.device != 0) return;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    report_audio_problem(host.play, SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 1024;
  // Without a callback SDL puts the device in queue mode, which SDL_QueueAudio needs.
  want.callback = nullptr;
  want.userdata = nullptr;
  SDL_AudioSpec have{};
  host.audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (host.audio.device != 0) {
    if (have.freq == want.freq && have.format == want.format && have.channels == want.channels) {
      // SDL opens a device paused, so the pull size and the prime request are in place before the
      // last step lets it consume sound.
      SDL_ClearQueuedAudio(host.audio.device);
      set_audio_pull_size(host.audio.rate, have.samples);
      host.audio.rate.trace = trace_enabled(Trace::Audio);
      request_audio_prime(host.audio.rate);
      SDL_PauseAudioDevice(host.audio.device, 0);
      host.audio.resting = false;
      audio_device_works(host.play);
      return;
    }
    SDL_CloseAudioDevice(host.audio.device);
    host.audio.device = 0;
    // Set after the close, so that the report below reads this text through SDL_GetError just as
    // it does when the open itself failed.
    SDL_SetError("%s", unexpected_audio_format_text(have.freq, have.format, have.channels).c_str());
  }
  report_audio_problem(host.play, SDL_GetError());
}

void silence_for_modal(SdlHost& host) {
  // The order matters: rest_audio_device pauses only an empty queue, so with sound still queued it
  // would return and leave the device running.
  drop_queued_audio(host);
  rest_audio_device(host);
}

void rest_audio_device(SdlHost& host) {
  if (host.audio.device == 0 || host.audio.resting || SDL_GetQueuedAudioSize(host.audio.device) != 0) return;
  SDL_PauseAudioDevice(host.audio.device, 1);
  host.audio.resting = true;
  if (diagnostics_enabled()) std::fprintf(stderr, "[audio] device paused\n");
}

namespace {

// With VTRN_TRACE_AUDIO set, every change of the queue's target is printed on standard error with
// the monotonic clock's time, so a test can set it beside what the machine gave the program.
void trace_target_change(const AudioRateControl& c, uint32_t old_target, int64_t now) {
  if (!c.trace || c.last_change == AudioTargetChange::none) return;
  const char* why = c.last_change == AudioTargetChange::raised_after_underrun    ? "underrun"
                    : c.last_change == AudioTargetChange::raised_after_low_queue ? "queue nearly dry"
                                                                                 : "a minute without stalls";
  // Targets are in samples, 48 to the millisecond: 2400 is printed as 50 ms.
  std::fprintf(stderr, "[audio] at %.3f s: %s after a break of %.1f ms, target %.0f -> %.0f ms\n",
               static_cast<double>(now) / 1e9, why, static_cast<double>(c.last_stall_ns) / 1e6, old_target / 48.0,
               c.target / 48.0);
  std::fflush(stderr);
}

}  // namespace

void queue_frame_audio(SdlHost& host) {
  if (host.audio.device == 0 || host.play.session == nullptr || host.play.session->board().samples.empty()) return;
  AudioRateControl& control = host.audio.rate;
  Uint32 queued = SDL_GetQueuedAudioSize(host.audio.device);
  // SDL counts bytes and the limit is in samples: a limit of 4800 samples is passed above 9600
  // bytes. queued is then set to 0 so that the control sees the emptied queue.
  if (queued > audio_backlog_limit(control) * sizeof(int16_t)) {
    SDL_ClearQueuedAudio(host.audio.device);
    request_audio_prime(control);
    queued = 0;
  }
  const int64_t now = monotonic_now_ns();
  // On the first call there is no earlier time, and the raw difference would be the clock's whole
  // reading.
  const int64_t elapsed = control.last_queue_ns == 0 ? 0 : now - control.last_queue_ns;
  // Gaps count only after the settling frames and while no prime is pending, so start-up and the
  // wait before a refill do not appear as the longest gap.
  if (!control.prime_pending && control.last_queue_ns != 0 && control.frames > static_cast<uint64_t>(kAudioSettleFrames)) {
    control.longest_gap_ns = std::max(control.longest_gap_ns, elapsed);
  }
  control.last_queue_ns = now;
  // Read before prepare_audio_block, which works on the same control, so the trace can show the
  // target before and after.
  const uint32_t old_target = control.target;
  const std::vector<int16_t>& samples = host.play.session->board().samples;
  const std::vector<int16_t>& block = prepare_audio_block(control, samples.data(), samples.size(),
                                                          static_cast<uint32_t>(queued / sizeof(int16_t)), elapsed);
  trace_target_change(control, old_target, now);
  SDL_QueueAudio(host.audio.device, block.data(), static_cast<Uint32>(block.size() * sizeof(int16_t)));
  if (host.audio.resting) {
    // Started again with a primed queue: the sound goes on where it stopped.
    SDL_PauseAudioDevice(host.audio.device, 0);
    host.audio.resting = false;
    if (diagnostics_enabled()) std::fprintf(stderr, "[audio] device resumed\n");
  }
}

void drop_queued_audio(SdlHost& host) {
  if (host.audio.device == 0) return;
  SDL_ClearQueuedAudio(host.audio.device);
  request_audio_prime(host.audio.rate);
}

void report_audio_statistics(const SdlHost& host) {
  if (host.audio.device == 0) return;
  const AudioRateControl& c = host.audio.rate;
  // A minimum above the maximum cannot come from a measured depth, so none has been recorded and
  // only the frame count is worth printing.
  if (c.min_depth > c.max_depth) {
    std::fprintf(stderr, "[audio] %llu frame(s) queued\n", static_cast<unsigned long long>(c.frames));
    return;
  }
  // Depths, targets, offsets and the pull size are samples divided by 48.0 to give milliseconds,
  // so 960 prints as 20.0; the longest gap is in nanoseconds and is divided by 1e6.
  std::fprintf(stderr,
               "[audio] %llu frame(s) queued, depth %.1f-%.1f ms after the first second, %u prime(s), "
               "%u underrun(s), rate factor %.4f-%.4f, frame period scale %.4f-%.4f, longest gap between frames "
               "%.1f ms, target %.0f-%.0f ms (%u raise(s), %u lowering(s)), depth less target %+.1f to %+.1f ms, "
               "device pull %.1f ms\n",
               static_cast<unsigned long long>(c.frames), c.min_depth / 48.0, c.max_depth / 48.0, c.primes,
               c.underruns, c.min_factor, c.max_factor, c.min_pacing, c.max_pacing,
               static_cast<double>(c.longest_gap_ns) / 1e6, c.min_target / 48.0, c.max_target / 48.0, c.raises,
               c.lowerings, c.min_offset / 48.0, c.max_offset / 48.0, c.pull_samples / 48.0);
}
