// The libretro entry points: each forwards to the core's one board. The interface has no handle
// for a core instance, so the instance lives here, made on first use.
#include "hosts/libretro/core.h"

#if defined(VTRN_RETRO_TEST_BUILD)
// The test build's own step after each frame (tests/libretro/test_build_hooks.cpp).
void after_frame_in_test_build(Core& core);
#endif

namespace {

// A function-local static is built by whichever entry point runs first, so callbacks handed over
// before retro_init reach the same board that later runs. retro_deinit does not destroy it.
Core& core() {
  static Core instance;
  return instance;
}

// Base and maximum size are equal, so the front end needs no room for a larger picture. The 4:3
// ratio is the shape on screen and does not depend on the pixel counts.
retro_system_av_info av_info() {
  retro_system_av_info info{};
  info.geometry = {kPictureWidth, kPictureHeight, kPictureWidth, kPictureHeight, 4.0f / 3.0f};
  info.timing = {kFrameRate, kSampleRate};
  return info;
}

}  // namespace

VTRN_RETRO_EXPORT unsigned retro_api_version(void) { return retro::kApiVersion; }

VTRN_RETRO_EXPORT void retro_get_system_info(retro_system_info* info) {
  *info = retro_system_info{};
  info->library_name = "VTRN";
  info->library_version = "1.0.0";
  info->valid_extensions = "zip";
  info->need_fullpath = true;   // the archive is read by our own ZIP reader
  info->block_extract = true;   // the front end must not unpack it
}

VTRN_RETRO_EXPORT void retro_get_system_av_info(retro_system_av_info* info) { *info = av_info(); }

VTRN_RETRO_EXPORT void retro_set_environment(retro_environment_t environment) { core().set_environment(environment); }
VTRN_RETRO_EXPORT void retro_set_video_refresh(retro_video_refresh_t video) { core().set_video(video); }
// The callback for single samples is dropped; the batch callback set below is the one the core
// keeps.
VTRN_RETRO_EXPORT void retro_set_audio_sample(retro_audio_sample_t) {}
VTRN_RETRO_EXPORT void retro_set_audio_sample_batch(retro_audio_sample_batch_t audio) { core().set_audio_batch(audio); }
VTRN_RETRO_EXPORT void retro_set_input_poll(retro_input_poll_t poll) { core().set_input_poll(poll); }
VTRN_RETRO_EXPORT void retro_set_input_state(retro_input_state_t state) { core().set_input_state(state); }

VTRN_RETRO_EXPORT void retro_init(void) { core().init(); }
// Only the game is unloaded. The instance stays, so a later retro_init works on the same object,
// with whatever state unload_game leaves in it.
VTRN_RETRO_EXPORT void retro_deinit(void) { core().unload_game(); }

VTRN_RETRO_EXPORT void retro_set_controller_port_device(unsigned, unsigned) {}

VTRN_RETRO_EXPORT void retro_reset(void) { core().reset(); }
VTRN_RETRO_EXPORT void retro_run(void) {
  core().run();
#if defined(VTRN_RETRO_TEST_BUILD)
  // Runs after the whole frame, so the hook sees the board as run() left it.
  after_frame_in_test_build(core());
#endif
}

VTRN_RETRO_EXPORT size_t retro_serialize_size(void) { return core().serialize_size(); }
VTRN_RETRO_EXPORT bool retro_serialize(void* data, size_t size) { return core().serialize(data, size); }
VTRN_RETRO_EXPORT bool retro_unserialize(const void* data, size_t size) { return core().unserialize(data, size); }

VTRN_RETRO_EXPORT void retro_cheat_reset(void) { core().cheat_reset(); }
VTRN_RETRO_EXPORT void retro_cheat_set(unsigned index, bool enabled, const char* code) {
  core().cheat_set(index, enabled, code);
}

// Only the path is passed on, in keeping with need_fullpath above; the data and size fields are
// not read. A front end may pass a null game, and the core then receives a null path.
VTRN_RETRO_EXPORT bool retro_load_game(const retro_game_info* game) {
  return core().load_game(game != nullptr ? game->path : nullptr);
}
VTRN_RETRO_EXPORT bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }
// Makes the same call as retro_deinit, so a front end that unloads and then shuts down runs
// unload_game twice in a row.
VTRN_RETRO_EXPORT void retro_unload_game(void) { core().unload_game(); }

VTRN_RETRO_EXPORT unsigned retro_get_region(void) { return retro::kRegionNtsc; }

// Pointer and size are asked for separately, so both calls must agree on what an id means.
VTRN_RETRO_EXPORT void* retro_get_memory_data(unsigned id) { return core().memory_data(id); }
VTRN_RETRO_EXPORT size_t retro_get_memory_size(unsigned id) { return core().memory_size(id); }
