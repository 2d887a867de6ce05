// Short notices shown over the picture for a moment (pause, screenshot saved, sound on or off,
// reset, display changes): the queue and its timing, free of any window system. The front end
// posts texts and, each frame, draws what notices_shown lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The notices the program posts (Korean; each has an English version for systems without a
// Korean font). The screenshot notice is followed by the file name, the scale one by the factor.
constexpr const char* kNoticePaused = "일시정지 중";
constexpr const char* kNoticeEscapeAgain = "녹화 중: 끝내려면 Esc를 한 번 더 누르세요";  // within a second
constexpr const char* kNoticeFocusPaused = "일시정지 (창 비활성)";  // waiting while another window has the focus
constexpr const char* kNoticeScreenshotSaved = "스크린샷 저장됨: ";
constexpr const char* kNoticeSoundOn = "사운드 켜기";
constexpr const char* kNoticeSoundOff = "사운드 끄기";
constexpr const char* kNoticeReset = "리셋";
constexpr const char* kNoticeScale = "창 크기 x";
constexpr const char* kNoticeFilterNearest = "화면 필터: Nearest";
constexpr const char* kNoticeFilterBilinear = "화면 필터: Bilinear";
constexpr const char* kNoticeScanlinesOff = "스캔라인: 없음";
constexpr const char* kNoticeScanlines = "스캔라인: ";  // followed by "25%" or "50%"
constexpr const char* kNoticeRendererOpenGL = "렌더러: OpenGL";
constexpr const char* kNoticeRendererSoftware = "렌더러: Software";

// How long a posted notice stays, and the last part of that time in which it fades out.
constexpr int64_t kNoticeShowNs = 2'000'000'000;
constexpr int64_t kNoticeFadeNs = 400'000'000;

struct Notice {
  std::string text;     // UTF-8 (Korean texts are shown in English without a Korean font)
  int64_t until_ns = 0;  // monotonic time (ns) at which it disappears
};

struct NoticeBoard {
  static constexpr int kMaxTimed = 3;
  std::string lasting;                      // shown for as long as it is set (empty = none)
  std::array<Notice, kMaxTimed> timed{};    // oldest first
  int timed_count = 0;

  // Shows text from now for kNoticeShowNs; the oldest notice makes room when all are in use,
  // and a text equal to the newest one only restarts its time.
  void post(std::string_view text, int64_t now_ns);
  // Sets or clears (empty text) the lasting notice.
  void set_lasting(std::string_view text);
  // Drops the timed notices whose time is over.
  void expire(int64_t now_ns);
  // Drops everything.
  void clear();
};

// One notice as it is drawn: its text and how opaque it is (0-1, fading at the end).
struct ShownNotice {
  const std::string* text;
  float opacity;
};

// The notices to draw at now, top to bottom (the lasting one first, then the timed ones, oldest
// first), after dropping the expired ones; returns how many were written to out.
int notices_shown(NoticeBoard& board, int64_t now_ns, std::array<ShownNotice, NoticeBoard::kMaxTimed + 1>& out);
// When the notices drawn at now_ns next look different (a fade starts or goes on, a notice goes);
// INT64_MAX when nothing shown changes by itself. A still picture needs no redraw before then.
int64_t notices_next_change(const NoticeBoard& board, int64_t now_ns);
