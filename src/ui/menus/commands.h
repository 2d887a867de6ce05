// The menu commands: what each command id does to the settings, the board and the window.
#pragma once

#include <cstdint>

struct App;

// The text of the "프로그램 정보" box (UTF-8).
inline constexpr const char* kAboutText =
    "Veltrona Korean  v1.0\n\n\nF2 리셋 / P 일시정지 / M 사운드 / F11 전체화면 / F12 스크린샷\n\n"
    "SDL 2.0 Software / OpenGL Renderer\n\n\nOrvane System 2 보드 전용 독립 구현";

// The help menu's list of every key of the program (the game's keys as set by default).
inline constexpr const char* kKeysHelpText =
    "방향키 / Z, X: 1P 이동 / 버튼     W A S D / F, G: 2P 이동 / 버튼\n"
    "5, 6: 코인 1, 2     1, 2: 스타트 1, 2     9: 서비스\n\n"
    "P: 일시정지     M: 사운드     F2: 리셋     F12: 스크린샷\n"
    "F11, Alt+Enter: 전체화면     Esc: 전체화면 해제, 종료\n\n"
    "F5: 상태 저장     F6: 슬롯 선택     F7: 상태 불러오기\n"
    "F8: 프레임 진행 (일시정지)     Ctrl+O: ROM 세트 열기\n"
    "Tab (누르는 동안): 빨리 감기     Backspace (누르는 동안): 되감기\n\n"
    "게임 키는 설정 > 입력 설정에서 바꿀 수 있습니다.";

// Re-reads every check mark from the settings and the loop state.
void refresh_menu_checks(App& app);
// Carries out the action of one command id's row (other ids do nothing), then refreshes the
// check marks.
void dispatch_command(App& app, int32_t id);
