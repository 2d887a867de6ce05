// The host operations every build shares: title, video re-creation, the sound queue and the pads.
// The message boxes and the key window are drawn by each system's own files.
#include "hosts/sdl/sdl_host.h"

#include <SDL.h>

#include "hosts/sdl/audio_output.h"
#include "hosts/sdl/video.h"

void SdlHost::set_title(const std::string& title) {
  if (video.window != nullptr) SDL_SetWindowTitle(video.window, title.c_str());
}

bool SdlHost::recreate_video() { return init_video(*this); }

void SdlHost::clear_audio() { drop_queued_audio(*this); }

void SdlHost::queue_audio() { queue_frame_audio(*this); }

void SdlHost::sound_switched(bool on) {
  if (on && audio.device == 0) open_audio(*this);
}

int SdlHost::rescan_pads() { return pads.rescan(); }

std::string SdlHost::pads_summary() const { return devices_summary(pads); }

void SdlHost::read_pads(std::vector<std::optional<PadBaseline>>& states) { pads.read_states(states); }

std::string SdlHost::key_name(int32_t keycode) const { return SDL_GetKeyName(keycode); }
