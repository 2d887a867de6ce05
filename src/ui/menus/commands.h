// The menu commands: what each command id does to the settings, the board and the window.
#pragma once

#include <cstdint>

struct Play;

// The text of the "프로그램 정보" box (UTF-8).
inline constexpr const char* kAboutText =
    "Veltrona Korean  v1.0\n\n\nF2 리셋 / P 일시정지 / M 사운드 / F11 전체화면 / F12 스크린샷\n\n"
    "SDL 2.0 Software / OpenGL Renderer\n\n\nOrvane System 2 보드 전용 독립 구현";

// Re-reads every check mark from the settings and the loop state.
void refresh_menu_checks(Play& play);
// Carries out the action of one command id's row (other ids do nothing), then refreshes the
// check marks: the one way a menu item, a hot key or a dropped file acts. While a replay plays,
// a row the table marks as changing the board is refused with a notice.
void dispatch_command(Play& play, int32_t id);
