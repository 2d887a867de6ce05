// What the player is told when the sound device cannot be used: a box the first time a problem
// is met, a notice on later starts with the same problem, nothing while sound is off.
#pragma once

#include <cstdint>
#include <string>

struct Play;

// The notice over the picture when the game runs without its sound device.
inline constexpr const char* kNoticeNoSoundDevice = "소리 장치 없이 실행 중";
// The caption of the box.
inline constexpr const char* kAudioProblemCaption = "소리 장치";

// How the player was told.
enum class AudioProblemShown : uint8_t { nothing, box, notice };

// The box's text for the system's reason.
std::string audio_problem_text(const std::string& reason);
// Tells the player that the sound device cannot be used for reason (always a line on standard
// error): a box when this problem was not shown before (it is remembered in the settings), else
// a notice; nothing while sound is off.
AudioProblemShown report_audio_problem(Play& play, const std::string& reason);
// The sound device works: a later problem is shown in a box again.
void audio_device_works(Play& play);
