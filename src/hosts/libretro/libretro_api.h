// The part of the libretro interface this core uses, declared from the API's public
// documentation: the entry points a front end calls, the callbacks it hands over, the environment
// commands and the structures they pass.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// C linkage keeps the names unmangled, because a front end finds the entry points by their plain
// names in the loaded library.
#define VTRN_RETRO_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps these symbols exported even when the rest of the library is built with
// hidden visibility.
#define VTRN_RETRO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace retro {

inline constexpr unsigned kApiVersion = 1;

// Environment commands.
inline constexpr unsigned kEnvExperimental = 0x10000;
// These numbers are a binary contract with the front end: each one also decides which type the
// data pointer of the environment callback must have, so number and structure go together.
inline constexpr unsigned kEnvSetMessage = 6;
inline constexpr unsigned kEnvSetPerformanceLevel = 8;
inline constexpr unsigned kEnvSetPixelFormat = 10;
inline constexpr unsigned kEnvSetInputDescriptors = 11;
inline constexpr unsigned kEnvGetVariable = 15;
inline constexpr unsigned kEnvSetVariables = 16;
inline constexpr unsigned kEnvGetVariableUpdate = 17;
inline constexpr unsigned kEnvGetLogInterface = 27;
inline constexpr unsigned kEnvSetControllerInfo = 35;
// The experimental bit is part of the number sent: 36 | 0x10000 is 0x10024. Without it the front
// end would see a different command.
inline constexpr unsigned kEnvSetMemoryMaps = 36 | kEnvExperimental;
inline constexpr unsigned kEnvGetLanguage = 39;
inline constexpr unsigned kEnvSetSerializationQuirks = 44;
inline constexpr unsigned kEnvGetCoreOptionsVersion = 52;
inline constexpr unsigned kEnvGetMessageInterfaceVersion = 59;
inline constexpr unsigned kEnvSetMessageExt = 60;
inline constexpr unsigned kEnvSetCoreOptionsV2Intl = 68;
inline constexpr unsigned kEnvSetVariable = 70;

// Four bytes a pixel, with the top byte unused.
inline constexpr unsigned kPixelFormatXrgb8888 = 1;
inline constexpr unsigned kLanguageKorean = 10;
inline constexpr unsigned kRegionNtsc = 0;

// Devices and RetroPad buttons.
inline constexpr unsigned kDeviceJoypad = 1;
inline constexpr unsigned kDeviceAnalog = 5;
inline constexpr unsigned kAnalogLeft = 0;  // the left stick (analog device index)
inline constexpr unsigned kAnalogX = 0;
inline constexpr unsigned kAnalogY = 1;
// Button ids go in the last argument of retro_input_state_t, with kDeviceJoypad as the device.
inline constexpr unsigned kJoypadB = 0;
inline constexpr unsigned kJoypadSelect = 2;
inline constexpr unsigned kJoypadStart = 3;
inline constexpr unsigned kJoypadUp = 4;
inline constexpr unsigned kJoypadDown = 5;
inline constexpr unsigned kJoypadLeft = 6;
inline constexpr unsigned kJoypadRight = 7;
inline constexpr unsigned kJoypadA = 8;
inline constexpr unsigned kJoypadL2 = 12;
inline constexpr unsigned kJoypadL3 = 14;

// Memory regions and map flags.
inline constexpr unsigned kMemorySystemRam = 2;
// Single bits that combine with |: constant system RAM would be 1 | 4 = 5.
inline constexpr uint64_t kMemDescConst = 1;
inline constexpr uint64_t kMemDescSystemRam = 4;

// Values count up from 0, so error is 3. They cross to the front end as plain ints, so the order
// must not change.
enum class LogLevel : int { debug = 0, info, warn, error };
// Where a message of SET_MESSAGE_EXT goes, and how it is shown.
enum class MessageTarget : int { all = 0, osd, log };
enum class MessageType : int { notification = 0, notification_alt, status, progress };

}  // namespace retro

extern "C" {

// Takes printf-style arguments, which must match the format, as a call through this pointer may
// get no compiler check.
typedef void (*retro_log_printf_t)(retro::LogLevel level, const char* format, ...);
// Returns false when the front end does not support the command, so a caller needs a fallback for
// each query.
typedef bool (*retro_environment_t)(unsigned command, void* data);
// pitch is the distance between rows in bytes, not pixels: 320 XRGB8888 pixels without padding
// give 1280.
typedef void (*retro_video_refresh_t)(const void* data, unsigned width, unsigned height, size_t pitch);
typedef void (*retro_audio_sample_t)(int16_t left, int16_t right);
// A frame is one left and right pair, so data holds twice as many values as frames: 800 frames are
// 1600 int16_t. The result is the number of frames taken.
typedef size_t (*retro_audio_sample_batch_t)(const int16_t* data, size_t frames);
typedef void (*retro_input_poll_t)(void);
typedef int16_t (*retro_input_state_t)(unsigned port, unsigned device, unsigned index, unsigned id);

struct retro_log_callback {
  retro_log_printf_t log;
};

// Only pointers are handed over, so the strings must outlive the call; string literals do.
struct retro_system_info {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;
  bool need_fullpath;
  bool block_extract;
};

struct retro_game_geometry {
  unsigned base_width;
  unsigned base_height;
  unsigned max_width;
  unsigned max_height;
  float aspect_ratio;
};

struct retro_system_timing {
  double fps;
  double sample_rate;
};

struct retro_system_av_info {
  retro_game_geometry geometry;
  retro_system_timing timing;
};

struct retro_game_info {
  const char* path;
  const void* data;
  size_t size;
  const char* meta;
};

struct retro_message {
  const char* msg;
  unsigned frames;
};
struct retro_message_ext {
  const char* msg;
  unsigned duration;  // milliseconds
  unsigned priority;
  retro::LogLevel level;
  retro::MessageTarget target;
  retro::MessageType type;
  int8_t progress;
};
struct retro_variable {
  const char* key;
  const char* value;
};

struct retro_input_descriptor {
  unsigned port;
  unsigned device;
  unsigned index;
  unsigned id;
  const char* description;
};

struct retro_controller_description {
  const char* desc;
  unsigned id;
};

struct retro_controller_info {
  const retro_controller_description* types;
  unsigned num_types;
};

// The field order and types of this structure are read directly by the front end, so members
// cannot be reordered or resized.
struct retro_memory_descriptor {
  uint64_t flags;
  void* ptr;
  size_t offset;
  size_t start;
  size_t select;
  size_t disconnect;
  size_t len;
  const char* addrspace;
};

struct retro_memory_map {
  const retro_memory_descriptor* descriptors;
  unsigned num_descriptors;
};

// The limit includes the empty entry that ends a list, which leaves room for 127 real values.
inline constexpr int kRetroCoreOptionValuesMax = 128;

struct retro_core_option_value {
  const char* value;
  const char* label;
};

struct retro_core_option_v2_category {
  const char* key;
  const char* desc;
  const char* info;
};

// The value table is embedded, not pointed to. With 8-byte pointers it takes 128 * 16 = 2048
// bytes, and the seven other pointers bring one definition to 2104.
struct retro_core_option_v2_definition {
  const char* key;
  const char* desc;
  const char* desc_categorized;
  const char* info;
  const char* info_categorized;
  const char* category_key;
  retro_core_option_value values[kRetroCoreOptionValuesMax];
  const char* default_value;
};

// No counts are passed: each array ends with an entry whose key is null.
struct retro_core_options_v2 {
  retro_core_option_v2_category* categories;
  retro_core_option_v2_definition* definitions;
};

// local may be null, in which case the front end shows the us texts.
struct retro_core_options_v2_intl {
  retro_core_options_v2* us;
  retro_core_options_v2* local;
};

}  // extern "C"
