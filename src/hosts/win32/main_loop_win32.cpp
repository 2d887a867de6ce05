// The interactive start-up's Windows steps: a kept window scale is fitted to this screen, and the
// first start that keeps its files in the per-user folders says where they go.
#include "hosts/sdl/shell.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "hosts/win32/host_window_win32.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/utf8_path.h"
#include "ui/settings/settings.h"
#include "ui/settings/user_files.h"

StartUpNotes note_user_files(const UserFileLocations& files) {
  std::error_code no_file;
  StartUpNotes notes;
  notes.first_per_user_start = !files.portable && !std::filesystem::exists(files.settings_file, no_file);
  return notes;
}

void fit_settings_to_screen(Settings& settings) {
  // A kept scale whose window no longer fits this screen starts at the largest that does.
  settings.scale = largest_fitting_scale(settings, settings.scale);
}

void announce_start_up(SdlHost& host, const UserFileLocations& files, const StartUpNotes& notes) {
  if (!notes.first_per_user_start) return;
  // Said once, when the per-user folders are first used: the files go there instead of beside the
  // program (a folder such as Program Files that takes no new files).
  const std::string config = utf8_of(files.config_folder);
  const std::string shots = utf8_of(files.screenshots_folder);
  std::fprintf(stderr, "The program's folder takes no new files: settings, state slots and the controller file "
                       "are kept in %s, screenshots in %s\n", config.c_str(), shots.c_str());
  host.show_message("파일 저장 위치",
                    "프로그램 폴더에는 파일을 저장할 수 없어서 설정, 상태 저장 슬롯과 게임패드 설정은\n" + config +
                        "\n에, 스크린샷은\n" + shots + "\n에 저장합니다.\n\nROM 세트는 계속 프로그램 옆의 roms 폴더에서 읽습니다.",
                    MessageStyle::Information);
}
