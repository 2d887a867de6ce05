// Telling the player about a sound device that cannot be used, once per problem.
#include "ui/run/audio_problem.h"

#include <cstdio>

#include "ui/run/actions.h"
#include "ui/run/app_state.h"

std::string audio_problem_text(const std::string& reason) {
  return "소리 장치를 열 수 없습니다.\n\n" + reason + "\n\n게임은 소리 없이 계속됩니다.";
}

AudioProblemShown report_audio_problem(App& app, const std::string& reason) {
  std::fprintf(stderr, "warning: the sound device could not be opened (%s); running without sound\n", reason.c_str());
  if (!app.settings.sound_enabled) return AudioProblemShown::nothing;
  // A line break would end the settings line the problem is kept in.
  std::string kept = reason;
  for (char& ch : kept) {
    if (ch == '\r' || ch == '\n') ch = ' ';
  }
  if (kept == app.settings.audio_problem) {
    show_notice(app, kNoticeNoSoundDevice, NoticeKind::status);
    return AudioProblemShown::notice;
  }
  app.settings.audio_problem = kept;
  app.settings.save();
  if (app.host != nullptr) app.host->show_message(kAudioProblemCaption, audio_problem_text(reason), MessageStyle::Error);
  return AudioProblemShown::box;
}

void audio_device_works(App& app) {
  if (app.settings.audio_problem.empty()) return;
  app.settings.audio_problem.clear();
  app.settings.save();
}
