/*
 * Carries out menu commands. dispatch_command offers an id to the main, cheat and DIP handlers in
 * turn; the first that returns true has dealt with it, and the check marks are then refreshed
 * once. The scale, filter and scanline setters follow one pattern: store the new value in
 * app.settings, save, then post a notice. An id that no handler accepts skips the refresh.
 */
#include "ui/commands.h"

#include <string>

#include "frontend/app_state.h"
#include "frontend/actions.h"
#include "frontend/video.h"
#include "frontend/menu_hooks.h"
#include "ui/key_config.h"
#include "ui/menu_ids.h"
#include "ui/menu_state.h"
#include "ui/notices.h"
#include "ui/pad_registry.h"
#include "ui/rom_mode.h"

namespace {

void set_scale(App& app, int scale) {
  app.settings.scale = scale;
  // The new scale must be stored before this call, since init_video builds the window from the
  // current settings. In fullscreen it is only stored and saved.
  if (!app.settings.fullscreen) init_video(app);  // a failure is not reverted
  app.settings.save();
  post_notice(app, kNoticeScale + std::to_string(scale));
}

void set_filter(App& app, int filter) {
  app.settings.filter = filter;
  app.settings.save();
  post_notice(app, filter == 1 ? kNoticeFilterBilinear : kNoticeFilterNearest);
}

void set_scanline(App& app, int scanline) {
  app.settings.scanline = scanline;
  app.settings.save();
  // The explicit std::string gives both branches one type; a scanline of 25 appends "25%" to the
  // notice text.
  post_notice(app, scanline == 0 ? std::string(kNoticeScanlinesOff) : kNoticeScanlines + std::to_string(scanline) + "%");
}

void restore_input_defaults(App& app) {
  reset_input_defaults(app.settings.input);
  app.settings.save();
  show_message_box(app, "입력 설정", "키보드/게임패드 설정을 기본값으로 복원했습니다.",
                   MessageStyle::Plain);
}

void rescan_pads(App& app) {
  const int found = app.pads.rescan();
  show_message_box(app, "게임패드",
                   "게임패드 " + std::to_string(found) + "개를 검색했습니다.\n\n" +
                       devices_summary(app.pads),
                   MessageStyle::Information);
}

// The commands of the "파일" and "설정" menus and the about box; false for any other id.
bool dispatch_main_command(App& app, int id) {
  switch (id) {
    case cmd::kPause: toggle_pause(app); return true;
    case cmd::kReset: front_end_reset(app); return true;
    case cmd::kQuit: app.running = false; return true;
    case cmd::kScreenshot: save_screenshot(app); return true;
    // These ids encode the factor: 1103 - 1100 gives scale 3.
    case 1101: case 1102: case 1103: case 1104: set_scale(app, id - 1100); return true;
    case cmd::kFullscreen: toggle_fullscreen(app); return true;
    case cmd::kRendererSoftware: switch_renderer(app, 0); return true;
    case cmd::kRendererOpenGL: switch_renderer(app, 1); return true;
    case cmd::kFilterNearest:
    // The id difference is the filter number, 0 or 1, so the Bilinear id must directly follow the
    // Nearest one.
    case cmd::kFilterBilinear: set_filter(app, id - cmd::kFilterNearest); return true;
    case cmd::kScanlineOff: set_scanline(app, 0); return true;
    case cmd::kScanline25: set_scanline(app, 25); return true;
    case cmd::kScanline50: set_scanline(app, 50); return true;
    case cmd::kRomNew: switch_rom_mode(app, 0); return true;
    case cmd::kRomOld: switch_rom_mode(app, 1); return true;
    // Reloading is a switch to the set already loaded, with the same 0 (new) and 1 (old) as the
    // two cases above.
    case cmd::kRomReload: switch_rom_mode(app, app.loaded_old_set ? 1 : 0); return true;
    case cmd::kKeyConfig: open_key_config_window(app); return true;
    case cmd::kInputDefaults: restore_input_defaults(app); return true;
    case cmd::kPadRescan: rescan_pads(app); return true;
    case cmd::kSound: toggle_sound(app); return true;
    case cmd::kAbout:
      show_message_box(app, "프로그램 정보", kAboutText, MessageStyle::Information);
      return true;
    default: return false;
  }
}

}  // namespace

void dispatch_command(App& app, int32_t id) {
  if (!dispatch_main_command(app, id) && !dispatch_cheat_command(app, id) &&
      !dispatch_dip_command(app, id)) {
    return;  // not a menu command
  }
  refresh_menu_checks(app);
}
