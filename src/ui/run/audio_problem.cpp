// Telling the player about a sound device that cannot be used, once per problem.
#include "ui/run/audio_problem.h"

#include <cstdio>

#include "ui/run/actions.h"
#include "ui/run/play_state.h"
#include "ui/run/status.h"

std::string audio_problem_text(const std::string& reason) {
  return "소리 장치를 열 수 없습니다.\n\n" + reason + "\n\n게임은 소리 없이 계속됩니다.";
}

AudioProblemShown report_audio_problem(Play& play, const std::string& reason) {
  std::fprintf(stderr, "warning: the sound device could not be opened (%s); running without sound\n", reason.c_str());
  if (!play.settings.sound_enabled) return AudioProblemShown::nothing;
  // A line break would end the settings line the problem is kept in.
  std::string kept = reason;
  for (char& ch : kept) {
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  if (kept == play.settings.audio_problem) {
    show_notice(play, kNoticeNoSoundDevice, NoticeKind::status);
    return AudioProblemShown::notice;
  }
  play.settings.audio_problem = kept;
  play.settings.save();
  if (play.host != nullptr) play.host->show_message(kAudioProblemCaption, audio_problem_text(reason), MessageStyle::Error);
  return AudioProblemShown::box;
}

void audio_device_works(Play& play) {
  if (play.settings.audio_problem.empty()) return;
  play.settings.audio_problem.clear();
  play.settings.save();
}
