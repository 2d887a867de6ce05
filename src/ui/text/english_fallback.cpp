/*
 * Turns Korean interface text into something a Latin font can draw. english_fallback walks the
 * UTF-8 text from left to right and at each position first tries the longest known phrase, taken
 * from the table here and the game's own texts. Where no phrase fits, it decodes one character and
 * keeps it, romanises it or puts '?' in its place. Menu labels go through the same path, entry by
 * entry down the tree. The merged phrase list is built on first use and shared by later calls.
 */
#include "ui/text/english_fallback.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "game/game_options.h"
#include "ui/menus/menu_tree.h"

namespace {

// Holds views, not copies, so the texts behind them must live as long as the phrase list, which
// stays until the program ends.
struct Phrase {
  std::string_view korean;
  std::string_view english;
};

// Every Korean phrase the program shows, with its English version. At each position the longest
// phrase that matches wins, so whole labels come before the words inside them.
constexpr Phrase kPhrases[] = {
    // Menu bar: File and Settings.
    {"파일", "File"},
    {"일시정지", "Pause"},
    // Notices over the picture (the rest are built from menu phrases).
    {"일시정지 중", "Paused"},
    {"일시정지 (창 비활성)", "Paused (window inactive)"},
    {"녹화 중: 끝내려면 Esc를 한 번 더 누르세요", "Recording: press Esc again to quit"},
    {"스크린샷 저장됨", "Screenshot saved"},
    {"리셋", "Reset"},
    {"스크린샷 저장", "Save Screenshot"},
    {"스크린샷", "Screenshot"},
    {"종료", "Exit"},
    {"상태 저장", "Save State"},
    {"상태 불러오기", "Load State"},
    {"슬롯 선택", "Select Slot"},
    {"슬롯", "Slot"},
    {"비어 있음", "empty"},
    {"손상됨", "damaged"},
    // The sound device.
    {"소리 장치를 열 수 없습니다.", "The sound device could not be opened."},
    {"게임은 소리 없이 계속됩니다.", "The game goes on without sound."},
    {"소리 장치 없이 실행 중", "Running without a sound device"},
    {"소리 장치", "Sound device"},
    // The help menu's key list.
    {"키 안내", "Keys"},
    {"방향키", "Arrow keys"},
    {"이동", "move"},
    {"전체화면 해제", "leave fullscreen"},
    {"전체화면 해제, 종료", "Leave fullscreen, quit"},
    {"누르는 동안", "held"},
    {"게임 키는 설정 > 입력 설정에서 바꿀 수 있습니다.", "The game's keys can be changed in Settings > Input Settings."},
    // The key window's taken keys.
    {" 키는 이미 ", " is already used by "},
    {"에 쓰이고 있습니다.", "."},
    {"서로 바꾸기", "swap"},
    {"취소", "cancel"},
    {" 키는 단축키", " is the hot key"},
    {"입니다. 다른 키를 누르세요", "; press another key"},
    // State, replay, recording and rewind notices.
    {"저장됨", "saved"},
    {"저장 실패", "not saved"},
    {"불러옴", "loaded"},
    {"불러오기 실패", "not loaded"},
    {"리플레이 중에는 할 수 없음", "Not while replaying"},
    {"녹화 중에는 할 수 없음", "Not while recording"},
    {"리플레이 끝", "Replay finished"},
    {"리플레이 중단", "Replay stopped"},
    {"리플레이를 재생할 수 없습니다.", "The replay cannot be played."},
    {"녹화를 시작할 수 없습니다.", "The recording cannot start."},
    {"녹화 저장 실패", "Recording not saved"},
    {"녹화 다시 저장됨", "Recording saved again"},
    {"녹화", "REC"},
    {"리플레이", "Replay"},
    {"검사", "checks"},
    {"개 일치", " matched"},
    {"프레임", "frames"},
    {"되감기 꺼짐 (설정 메뉴)", "Rewind is off (Settings menu)"},
    {"되감기 중단", "Rewind stopped"},
    {"가장 오래된 프레임", "oldest frame"},
    {"빨리 감기", "Fast Forward"},
    {"프레임 진행", "Frame Advance"},
    {"되감기 사용", "Enable Rewind"},
    {"창이 비활성일 때 일시정지", "Pause When the Window Loses Focus"},
    {"개발자 모드", "Developer Mode"},
    {"되감기", "Rewind"},
    {"런어헤드", "Run-Ahead"},
    {"1 프레임", "1 frame"},
    {"2 프레임", "2 frames"},
    {"상태", "State"},
    {"설정", "Settings"},
    {"창 크기", "Window Size"},
    {"픽셀 퍼펙트", "pixel perfect"},
    {"전체화면", "Fullscreen"},
    {"렌더러", "Renderer"},
    {"화면 필터", "Screen Filter"},
    {"부드럽게", "smooth"},
    {"스캔라인", "Scanlines"},
    {"없음", "None"},
    {"ROM 모드", "ROM Mode"},
    {"신버전", "New version"},
    {"구버전", "Old version"},
    {"현재 ROM 다시 불러오기", "Reload Current ROM"},
    {"사운드 사용", "Enable Sound"},
    {"사운드", "Sound"},
    {"입력 설정", "Input Settings"},
    {"입력 설정 기본값 복원", "Restore Default Input Settings"},
    {"게임패드 다시 검색", "Rescan Gamepads"},
    // Game settings (DIP switches); the settings themselves bring their English (game_texts).
    {"게임 설정", "Game"},  // short, so the whole menu bar fits a 256-pixel-wide window
    {"켜기", "On"},
    {"끄기", "Off"},
    {"DIP 기본값 복원", "Restore DIP Defaults"},
    {"DIP 스위치", "DIP switches"},
    {"자동", "Auto"},
    // Cheats.
    {"치트", "Cheats"},
    {"지금 보조 파워", "Sub-Power Now"},
    {"회오리", "Whirlwind"},
    {"파이어볼", "Fireball"},
    {"지금 열쇠 얻기", "Get Key Now"},
    // Help and the about box.
    {"도움말", "Help"},
    {"프로그램 정보", "About"},
    {"보드 전용 독립 구현", "board, a dedicated independent implementation"},
    // Message boxes.
    {"확인", "OK"},
    {"키보드/게임패드 설정을 기본값으로 복원했습니다.",
     "Keyboard and gamepad settings were restored to their defaults."},
    {"게임패드", "Gamepads"},
    {"게임패드 ", "Gamepads found: "},
    {"개를 검색했습니다.", ""},
    {"게임패드: 인식된 장치 없음", "Gamepads: no device recognised"},
    {"(이름 없음)", "(no name)"},
    {"ROM 파일을 찾을 수 없습니다.", "ROM file not found."},
    {"ROM 파일을 불러오지 못했습니다.", "The ROM file could not be loaded."},
    {"roms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.",
     "Put vtrndk.zip or vtrnkod.zip in the roms folder."},
    // The key configuration window.
    {"왼쪽", "Left"},
    {"오른쪽", "Right"},
    {"위", "Up"},
    {"아래", "Down"},
    {"버튼", "Button"},
    {"스타트", "Start"},
    {"서비스", "Service"},
    {"키/패드 입력...", "Press a key or pad..."},
    {"기본은 SDL2 자동 매핑(A/B, D-Pad/스틱, Back/Start). 항목을 누르면 직접 재지정합니다.",
     "Default: SDL2 automatic mapping (A/B, D-Pad/stick, Back/Start). Click an input to assign it."},
    {"Delete=자동 매핑 복귀", "Delete=back to automatic mapping"},
    {"전체 기본값", "All Defaults"},
    {"패드 설정 지우기", "Clear Pads"},
    {"패드 다시 검색", "Rescan Pads"},
    {"닫기", "Close"},
    // Opening a ROM set: the file menu's item and the chooser.
    {"열기", "Open"},
    {"ROM 세트 열기", "Open ROM Set"},
    {"이 폴더를 읽을 수 없습니다", "This folder cannot be read"},
    // Arrows of pad hat bindings ("J1 H0↑").
    {"↑", "Up"},
    {"↓", "Down"},
    {"←", "Left"},
    {"→", "Right"},
};

// The order is that of Unicode's Hangul syllable block, since romanize_hangul_syllable indexes
// these tables by arithmetic; an entry moved or left out would change the sound of others. The
// empty initial is the silent consonant of syllables that begin with a vowel.
constexpr std::array<std::string_view, 19> kInitials = {
    "g", "kk", "n", "d", "tt", "r", "m", "b", "pp", "s", "ss", "", "j", "jj", "ch", "k", "t", "p", "h"};
// Also in Unicode order; each vowel covers 28 consecutive code points, one for each final.
constexpr std::array<std::string_view, 21> kMedials = {
    "a",  "ae", "ya", "yae", "eo", "e",  "yeo", "ye", "o",  "wa", "wae",
    "oe", "yo", "u",  "wo",  "we", "wi", "yu",  "eu", "ui", "i"};
// Finals in their standard (word-final) sounds.
constexpr std::array<std::string_view, 28> kFinals = {
    "",  "k", "k", "k", "n", "n", "n", "t", "l", "k", "m", "l", "l", "l",
    "p", "l", "m", "p", "p", "t", "t", "ng", "t", "t", "k", "t", "p", "t"};

// Decodes one UTF-8 sequence at text[at]; returns its length (0 for a malformed sequence).
size_t decode_utf8(std::string_view text, size_t at, char32_t& code) {
  // Bytes are read as unsigned, because char may be signed and the comparisons below would then
  // fail for values from 0x80 up. The caller must pass at below text.size().
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[at + k]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed; this check also keeps the loop below
  // inside the view.
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits. ED 95 9C starts as 0xD, becomes 0x355 and then 0xD55C.
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  // Indexed by sequence length, this gives the smallest code that needs so many bytes. C0 80 would
  // decode to 0, below 0x80, and is refused as overlong; surrogates and codes above U+10FFFF are
  // refused too.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// The phrases above and the texts of the game's tables.
const std::vector<Phrase>& all_phrases() {
  // Built once, on the first call; texts that game_texts() might give later are not picked up.
  static const std::vector<Phrase> phrases = [] {
    std::vector<Phrase> list(std::begin(kPhrases), std::end(kPhrases));
    for (const GameText& text : game_texts()) list.push_back(Phrase{text.korean, text.english});
    return list;
  }();
  return phrases;
}

// Scans the whole list, so table order matters only between equal Korean texts: the comparison is
// strict, the first one stays, and the table here wins over the game's texts. Thus "일시정지 중" gives
// "Paused" although "일시정지" matches as well. Korean texts must not be empty, since an empty match
// would not move the caller forward. Returns null when nothing matches.
const Phrase* longest_phrase_at(std::string_view text, size_t at) {
  const Phrase* best = nullptr;
  for (const Phrase& phrase : all_phrases()) {
    if (text.substr(at).starts_with(phrase.korean) &&
        (best == nullptr || phrase.korean.size() > best->korean.size())) {
      best = &phrase;
    }
  }
  return best;
}

bool is_hangul_syllable(char32_t code) { return code >= 0xAC00 && code <= 0xD7A3; }

}  // namespace

std::string romanize_hangul_syllable(char32_t syllable) {
  // Keeps the table indexes below in range; the tables cover just this block.
  if (!is_hangul_syllable(syllable)) return {};
  // Syllables are numbered as initial * 588 + medial * 28 + final. U+D55C has index 10588: 10588 /
  // 588 is 18 ("h"), 10588 / 28 is 378 and 378 % 21 is 0 ("a"), 10588 % 28 is 4 ("n"), giving
  // "han".
  const uint32_t index = static_cast<uint32_t>(syllable - 0xAC00);
  std::string text(kInitials[index / (21 * 28)]);
  text += kMedials[(index / 28) % 21];
  text += kFinals[index % 28];
  return text;
}

std::string english_fallback(std::string_view utf8, bool* romanized) {
  // Reset before the loop, so the caller's flag is also right for empty text and does not carry
  // over from an earlier call.
  if (romanized != nullptr) *romanized = false;
  std::string out;
  out.reserve(utf8.size());
  size_t at = 0;
  while (at < utf8.size()) {
    if (const Phrase* phrase = longest_phrase_at(utf8, at)) {
      out += phrase->english;
      // Advances by the Korean length, not the English one, which may even be empty. The
      // replacement is not searched again for phrases.
      at += phrase->korean.size();
      continue;
    }
    char32_t code = 0;
    const size_t length = decode_utf8(utf8, at, code);
    if (length == 0) {
      out += '?';
      ++at;
      continue;
    }
    if (code <= 0xFF) {
      // Copies the original bytes rather than the code, so Latin-1 letters stay valid two-byte
      // UTF-8.
      out.append(utf8.substr(at, length));
    } else if (is_hangul_syllable(code)) {
      out += romanize_hangul_syllable(code);
      // Set only for whole syllables; other characters without a phrase become '?' and leave the
      // flag alone.
      if (romanized != nullptr) *romanized = true;
    } else {
      out += '?';
    }
    at += length;
  }
  return out;
}

// Changes the labels in place, so the Korean text is gone from these entries afterwards. The
// recursion ends at entries without children.
void use_english_fallback_labels(std::vector<MenuEntry>& entries) {
  for (MenuEntry& entry : entries) {
    entry.label = english_fallback(entry.label);
    use_english_fallback_labels(entry.children);
  }
}
