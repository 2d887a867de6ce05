// SDL audio queue: exact format check and the 100 ms bound.
#include "frontend/audio_output.h"

#include <SDL.h>

#include <cstdio>

#include "board/board.h"
#include "frontend/app_state.h"
#include "frontend/dialog.h"

// Plays the board's samples through an SDL device that is fed by queueing, without a callback.
// open_audio accepts only 48 kHz mono signed 16-bit; after that each call of queue_frame_audio
// adds the board's current batch. The shared state is app.audio_device, where 0 means no sound and
// turns queueing and dropping into no-ops.
std::string unexpected_audio_format_text(int frequency, int format, int channels) {
  char text[96];
  std::snprintf(text, sizeof text, "unexpected SDL2 audio format: %d Hz, format 0x%04x, %d ch", frequency, format,
                channels);
  return text;
}

void open_audio(App& app) {
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 1024;
  want.callback = nullptr;
  want.userdata = nullptr;
  SDL_AudioSpec have{};
  // The last 0 allows no format changes, so SDL converts for the hardware itself; the comparison
  // below verifies that.
  app.audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (app.audio_device != 0) {
    if (have.freq == want.freq && have.format == want.format && have.channels == want.channels) {
      SDL_ClearQueuedAudio(app.audio_device);
      // SDL opens devices paused; nothing plays until this call.
      SDL_PauseAudioDevice(app.audio_device, 0);
      return;
    }
    SDL_CloseAudioDevice(app.audio_device);
    app.audio_device = 0;
    // Stored as SDL's error so that the message below, built from SDL_GetError, covers a failed
    // open and a wrong format alike.
    SDL_SetError("%s", unexpected_audio_format_text(have.freq, have.format, have.channels).c_str());
  }
  const std::string text = std::string("SDL2 audio device could not be opened.\n\n") + SDL_GetError() +
                           "\n\nThe game will continue without sound.";
  std::fprintf(stderr, "warning: %s\n", text.c_str());
  show_error_dialog(app, "Audio initialization failed", text);
}

void queue_frame_audio(App& app) {
  if (app.audio_device == 0 || app.board == nullptr || app.board->samples.empty()) return;
  // Checked before adding, so the queue can exceed the limit by at most one batch. The whole
  // backlog goes, trading a gap for low delay.
  if (SDL_GetQueuedAudioSize(app.audio_device) > kAudioQueueLimitBytes) SDL_ClearQueuedAudio(app.audio_device);
  const std::vector<int16_t>& samples = app.board->samples;
  // SDL takes the length in bytes: 800 samples are 1600.
  SDL_QueueAudio(app.audio_device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
}

void drop_queued_audio(App& app) {
  if (app.audio_device != 0) SDL_ClearQueuedAudio(app.audio_device);
}
