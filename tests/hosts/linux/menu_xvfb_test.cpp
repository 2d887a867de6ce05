// The menu bar, a dialog and the key configuration window on a real X display (Xvfb): the
// program runs in a child process and xdotool clicks through the menus like a user. Screenshots
// of each open menu, the about box and the key window are kept in <build>/ui-screenshots
// (PPM files of the whole 800 x 600 screen).
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/frontend.h"
#include "hosts/linux/imgui_layer.h"
#include "menu_frame.h"
#include "romset/rom_set.h"
#include "session/session.h"
#include "support/picture_png.h"
#include "support/process.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "support/x_session.h"
#include "ui/settings/ini_file.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kShots = fs::path(VTRN_BINARY_DIR) / "ui-screenshots";

bool have_program(const char* name) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

std::optional<Image> read_ppm(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  Image img;
  int maxval = 0;
  in >> magic >> img.width >> img.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || img.width <= 0) return std::nullopt;
  img.rgb.resize(static_cast<size_t>(img.width) * img.height * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  if (!in) return std::nullopt;
  return img;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Runs the menu bar's own drawing code without a window, at the game window's size, to learn
// where the program draws each menu entry (the same font and layout as the running program).
class MenuProbe {
 public:
  MenuProbe(int width, int height) {
    play_.menu = &menu_;
    view_ = create_menu_view();
    menu_.view = view_;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  }
  ~MenuProbe() {
    play_.menu = nullptr;
    destroy_menu_view(view_);
  }
  int bar_height() const { return menu_bar_height_of(*view_); }
  const std::vector<MenuEntry>& tree() const { return menu_.tree; }

  // One step of a walk through a menu: where the pointer goes, then the menus' windows and the
  // window's size once the program has followed.
  struct Step {
    ImVec2 point;
    std::vector<MenuItemRect> popups;
    ImVec2 window;
  };
  // The walk through one top menu in a window of this base size that grows while a menu is
  // open: its title clicked, then each of its submenus hovered in turn; closed again at the end.
  std::vector<Step> walk(const MenuEntry& top, ImVec2 base) {
    std::vector<Step> steps;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = base;
    fitted(ImVec2(-1, -1), false, base);
    fitted(ImVec2(-1, -1), false, base);
    const ImVec2 title = centre_of_popup(top.label);
    fitted(title, false, base);
    fitted(title, true, base);
    for (int k = 0; k < 3; ++k) fitted(title, false, base);
    steps.push_back({title, view_->popups, ImGui::GetIO().DisplaySize});
    for (const MenuEntry& child : top.children) {
      if (child.kind != MenuEntryKind::Popup) continue;
      const ImVec2 point = centre_of_popup(child.label);
      for (int k = 0; k < 4; ++k) fitted(point, false, base);
      steps.push_back({point, view_->popups, ImGui::GetIO().DisplaySize});
    }
    view_->close_menus = true;
    fitted(ImVec2(-1, -1), false, base);
    fitted(ImVec2(-1, -1), false, base);
    return steps;
  }

  // The points to visit for a menu path: click the top menu, hover each nested popup, click
  // the item.
  std::vector<ImVec2> path_to(const std::vector<std::string>& popups, int id) {
    std::vector<ImVec2> points;
    ImGui::SetCurrentContext(view_->context);
    frame(ImVec2(-1, -1), false);
    frame(ImVec2(-1, -1), false);
    for (size_t i = 0; i < popups.size(); ++i) {
      const ImVec2 p = centre_of_popup(popups[i]);
      points.push_back(p);
      if (i == 0) {
        frame(p, false);
        frame(p, true);
        frame(p, false);
      }
      for (int k = 0; k < 4; ++k) frame(p, false);
    }
    points.push_back(centre_of_item(id));
    // Close everything again for the next path.
    frame(ImVec2(2, 400), false);
    frame(ImVec2(2, 400), true);
    frame(ImVec2(2, 400), false);
    frame(ImVec2(2, 400), false);
    return points;
  }

 private:
  void frame(ImVec2 mouse, bool down) { step_menu_frame(host_, *view_, mouse, down); }
  void fitted(ImVec2 mouse, bool down, ImVec2 base) { step_fitted_menu_frame(host_, *view_, base, mouse, down); }
  ImVec2 centre_of_popup(const std::string& label) const {
    for (const MenuItemRect& r : view_->drawn) {
      if (r.entry->kind == MenuEntryKind::Popup && r.entry->label == label) return centre(r);
    }
    ADD_FAILURE() << "menu not drawn: " << label;
    return ImVec2(0, 0);
  }
  ImVec2 centre_of_item(int id) const {
    for (const MenuItemRect& r : view_->drawn) {
      if (r.entry->kind == MenuEntryKind::Item && r.entry->id == id) return centre(r);
    }
    ADD_FAILURE() << "item not drawn: " << id;
    return ImVec2(0, 0);
  }
  static ImVec2 centre(const MenuItemRect& r) { return item_centre(r); }

  Play play_;
  SdlHost host_{play_};
  MenuState menu_;
  ImGuiMenuView* view_ = nullptr;
};

class MenuOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
#if VTRN_ADDRESS_SANITIZER
    // Under the sanitizers the program is too slow to follow a user's clicks; the menu logic
    // and drawing are covered there by the tests without a display.
    GTEST_SKIP() << "not run under the address sanitizer";
#endif
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    const fs::path roms = fs::path(VTRN_BINARY_DIR) / "roms";
    if (!fs::exists(roms / "vtrndk.zip") || !fs::exists(roms / "vtrnkod.zip")) {
      GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
    }
    fs::copy_file(roms / "vtrndk.zip", dir_ / "vtrndk.zip");
    fs::copy_file(roms / "vtrnkod.zip", dir_ / "vtrnkod.zip");
    // Scale 2 and the software renderer; everything else at its default.
    write_display_settings(0);
    fs::create_directories(kShots);
    x_.screen = "800x600x24";
    std::string error;
    ASSERT_TRUE(x_.start(error)) << error;
  }
  void write_display_settings(int renderer) {
    std::ofstream(dir_ / kSettingsFileName)
        << "[Display]\nScale=2\nRenderer=" << renderer << "\n";
  }
  void TearDown() override {
    if (HasFailure()) {  // the program's own messages help to see why
      std::ifstream log(dir_ / "program.log");
      std::string line;
      int shown = 0;
      while (std::getline(log, line) && shown < 200) {
        std::fprintf(stderr, "program: %s\n", line.c_str());
        ++shown;
      }
    }
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }

  void start_program() {
    child_ = fork();
    if (child_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      setenv("DISPLAY", x_.name().c_str(), 1);
      unsetenv("SDL_VIDEODRIVER");  // other tests in this program choose the dummy driver
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      const int log = ::open((dir_ / "program.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      auto board = std::make_unique<Board>();
      board->power_on();
      std::string error;
      if (!load_rom_set(*board, dir_ / "vtrndk.zip", Release::New, error)) _exit(3);
      Session session(*board, rom_set_identity(*board, Release::New));
      _exit(run_interactive(session, dir_.path, dir_.path, Release::New, false));
    }
  }

  std::string xdotool(const std::vector<std::string>& args) {
    ProcessOptions options;
    options.set_env = {{"DISPLAY", x_.name()}};
    const ProcessResult r = run_process("/usr/bin/xdotool", args, options);
    std::string out = r.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // Starts the program and, once its game window has settled, notes its id and place.
  void open_game_window(std::chrono::milliseconds settle) {
    start_program();
    game_id_ = find_window("Veltrona Korean - New");
    ASSERT_FALSE(game_id_.empty()) << "no game window";
    std::this_thread::sleep_for(settle);
    game_ = geometry(game_id_);
  }

  // The first window whose whole name matches, waiting up to five seconds.
  std::string find_window(const std::string& name) {
    for (int i = 0; i < 100; ++i) {
      const std::string id = xdotool({"search", "--name", "^" + name + "$"});
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }
  // A visible window other than the game window (a dialog), waiting up to five seconds.
  std::string find_dialog() {
    for (int i = 0; i < 100; ++i) {
      std::string ids = xdotool({"search", "--onlyvisible", "--name", "."}) + "\n";
      for (size_t at = 0, nl; (nl = ids.find('\n', at)) != std::string::npos; at = nl + 1) {
        const std::string id = ids.substr(at, nl - at);
        if (!id.empty() && id != game_id_) return id;
      }
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }
  bool dialog_gone() {
    for (int i = 0; i < 100; ++i) {
      const std::string ids = xdotool({"search", "--onlyvisible", "--name", "."});
      if (ids == game_id_) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  Rect geometry(const std::string& id) {
    Rect r;
    const std::string shell = xdotool({"getwindowgeometry", "--shell", id});
    std::sscanf(shell.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &r.x, &r.y, &r.w, &r.h);
    return r;
  }
  void move(const Rect& win, ImVec2 p) {
    xdotool({"mousemove", std::to_string(win.x + static_cast<int>(p.x)),
             std::to_string(win.y + static_cast<int>(p.y))});
  }
  void click(const Rect& win, ImVec2 p) {
    move(win, p);
    std::this_thread::sleep_for(120ms);
    xdotool({"click", "1"});
  }
  // Opens the menus of the path and, when id is not 0, clicks the item.
  void choose(MenuProbe& probe, const std::vector<std::string>& popups, int id,
              const std::string& shot = {}) {
    const std::vector<ImVec2> points = probe.path_to(popups, id);
    click(game_, points[0]);
    std::this_thread::sleep_for(300ms);
    for (size_t i = 1; i + 1 < points.size(); ++i) {
      move(game_, points[i]);
      std::this_thread::sleep_for(300ms);
    }
    move(game_, points.back());
    std::this_thread::sleep_for(300ms);
    if (!shot.empty()) screenshot(shot);
    xdotool({"click", "1"});
    std::this_thread::sleep_for(400ms);
  }
  // The whole screen, kept in the screenshots folder as a PPM file.
  Image screenshot(const std::string& name) {
    const fs::path ppm = kShots / (name + ".ppm");
    run_process("/usr/bin/import",
                {"-display", x_.name(), "-window", "root", "-depth", "8", ppm.string()});
    std::optional<Image> img = read_ppm(ppm);
    EXPECT_TRUE(img.has_value()) << "no screenshot " << name;
    return img.value_or(Image{});
  }
  // The value once it equals expected, or the last value read after three seconds.
  int32_t file_value_becomes(const std::string& section, const std::string& key,
                             int32_t expected) {
    int32_t value = file_value(section, key);
    for (int i = 0; i < 60 && value != expected; ++i) {
      std::this_thread::sleep_for(50ms);
      value = file_value(section, key);
    }
    return value;
  }
  int32_t file_value(const std::string& section, const std::string& key) {
    IniFile ini;
    ini.load(dir_ / kSettingsFileName);
    return ini.get_int(section, key, -9999);
  }
  // Compares the picture rows of the game window's area (below the menu bar).
  bool covers_game(const Image& img) const {
    return game_.x >= 0 && game_.y >= 0 && game_.x + game_.w <= img.width &&
           game_.y + game_.h <= img.height;
  }
  bool rows_are_scanlined(const Image& img, int bar) {
    if (!covers_game(img)) return false;
    int lit = 0;
    for (int y = game_.y + bar; y + 1 < game_.y + game_.h; y += 2) {
      for (int x = game_.x; x < game_.x + game_.w; ++x) {
        const uint8_t* even = img.at(x, y);
        const uint8_t* odd = img.at(x, y + 1);
        for (int c = 0; c < 3; ++c) {
          if (odd[c] != (3 * even[c]) / 4) return false;
          if (even[c] > 16) ++lit;
        }
      }
    }
    return lit > 1000;
  }
  // The player-1 input bits the test screen prints (text row 14, columns 10-17).
  std::vector<uint8_t> p1_bits_area(const Image& img, int bar) {
    std::vector<uint8_t> out;
    if (!covers_game(img)) return out;
    for (int y = 14 * 8 * 2; y < 15 * 8 * 2; ++y) {
      for (int x = 10 * 8 * 2; x < 18 * 8 * 2; ++x) {
        const uint8_t* p = img.at(game_.x + x, game_.y + bar + y);
        out.insert(out.end(), p, p + 3);
      }
    }
    return out;
  }

  TempDir dir_;
  XvfbServer x_;
  pid_t child_ = -1;
  std::string game_id_;
  Rect game_;
};

TEST_F(MenuOnXvfb, ClicksThroughMenusDialogAndKeyWindow) {
  ASSERT_NO_FATAL_FAILURE(open_game_window(500ms));
  MenuProbe probe(game_.w, game_.h);
  const int bar = probe.bar_height();
  EXPECT_EQ(game_.w, 512);
  EXPECT_EQ(game_.h, 448 + bar);  // the picture keeps its exact size below the menu bar

  // Every top-level menu open, for the record.
  const char* tops[] = {"파일", "설정", "게임 설정", "치트", "도움말"};
  const int firsts[] = {1001, 1105, 1699, 1501, 1901};
  for (int m = 0; m < 5; ++m) {
    const std::vector<ImVec2> points = probe.path_to({tops[m]}, firsts[m]);
    click(game_, points[0]);
    std::this_thread::sleep_for(400ms);
    screenshot("menu_" + std::to_string(m + 1));
    click(game_, ImVec2(static_cast<float>(game_.w) / 2, static_cast<float>(game_.h) - 8));
    std::this_thread::sleep_for(300ms);
  }
  std::this_thread::sleep_for(500ms);
  int early_status = 0;
  ASSERT_EQ(waitpid(child_, &early_status, WNOHANG), 0) << "the program ended: status " << early_status;

  // "Free Play": DIP bank A 0xFE -> 0xF2 in the file.
  choose(probe, {"게임 설정", "목숨"}, 1763, "menu_lives_open");
  EXPECT_EQ(file_value_becomes("DIP", "SWA", 0xF2), 0xF2);
  choose(probe, {"치트", "검 선택"}, 1533, "menu_sword_open");
  EXPECT_EQ(file_value_becomes("Cheat", "Sword", 3), 3);

  // Test mode on, then reset: the test screen prints the live input bits.
  choose(probe, {"게임 설정", "테스트 모드"}, 1791);
  EXPECT_EQ(file_value_becomes("DIP", "SWA", 0xB2), 0xB2);
  choose(probe, {"파일"}, 1002);
  std::this_thread::sleep_for(800ms);

  // "25%" scanlines: every odd picture row is the even row above at three quarters.
  EXPECT_FALSE(rows_are_scanlined(screenshot("before_scanlines"), bar));
  choose(probe, {"설정", "스캔라인"}, 1121, "menu_scanlines_open");
  EXPECT_EQ(file_value_becomes("Display", "Scanline", 25), 25);
  // The change's notice covers a corner of the picture for two seconds; the whole picture is
  // judged once it has gone.
  bool scanlined = false;
  for (int i = 0; i < 40 && !scanlined; ++i) {
    std::this_thread::sleep_for(100ms);
    scanlined = rows_are_scanlined(screenshot("scanlines_25"), bar);
  }
  EXPECT_TRUE(scanlined);

  // ROM mode switch: the title names the old set.
  choose(probe, {"설정", "ROM 모드"}, 1202);
  EXPECT_FALSE(find_window("Veltrona Korean - Old").empty()) << "title did not change";
  EXPECT_EQ(file_value_becomes("ROM", "Mode", 1), 1);
  std::this_thread::sleep_for(800ms);

  // The about box, closed with its button.
  choose(probe, {"도움말"}, 1901);
  const std::string about_id = find_dialog();
  ASSERT_FALSE(about_id.empty()) << "no about box";
  std::this_thread::sleep_for(400ms);
  screenshot("about_box");
  EXPECT_EQ(xdotool({"getwindowname", about_id}), "프로그램 정보");
  const Rect about = geometry(about_id);
  click(about, ImVec2(static_cast<float>(about.w) / 2, static_cast<float>(about.h) - 40 + 12));
  EXPECT_TRUE(dialog_gone());

  // Key window: "1P 오른쪽" becomes L.
  choose(probe, {"설정"}, 1301);
  const std::string keys_id = find_dialog();
  ASSERT_FALSE(keys_id.empty()) << "no key configuration window";
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(xdotool({"getwindowname", keys_id}), "입력 설정");
  const Rect keys = geometry(keys_id);
  screenshot("key_window");
  click(keys, ImVec2(108 + 102, 14 + 29 * 1 + 12));
  std::this_thread::sleep_for(300ms);
  screenshot("key_window_capturing");
  xdotool({"key", "l"});
  if (file_value_becomes("Input", "P1Right", 'l') != 'l') {  // a slow machine: once more
    click(keys, ImVec2(108 + 102, 14 + 29 * 1 + 12));
    std::this_thread::sleep_for(800ms);
    xdotool({"key", "l"});
  }
  EXPECT_EQ(file_value_becomes("Input", "P1Right", 'l'), 'l');
  screenshot("key_window_assigned");
  click(keys, ImVec2(618 + 35, 342 + 13));  // "닫기"
  EXPECT_TRUE(dialog_gone());

  // The new key drives player 1's right bit, the old one no longer does.
  move(game_, ImVec2(256, 300));
  std::this_thread::sleep_for(500ms);
  const std::vector<uint8_t> idle = p1_bits_area(screenshot("p1_idle"), bar);
  xdotool({"keydown", "l"});
  std::this_thread::sleep_for(500ms);
  std::vector<uint8_t> with_l = p1_bits_area(screenshot("p1_new_key"), bar);
  for (int i = 0; i < 5 && with_l == idle; ++i) {
    std::this_thread::sleep_for(300ms);
    with_l = p1_bits_area(screenshot("p1_new_key"), bar);
  }
  xdotool({"keyup", "l"});
  xdotool({"keydown", "Right"});
  std::this_thread::sleep_for(500ms);
  const std::vector<uint8_t> with_right = p1_bits_area(screenshot("p1_old_key"), bar);
  xdotool({"keyup", "Right"});
  EXPECT_NE(idle, with_l);
  EXPECT_EQ(idle, with_right);

  // While a menu is open the keyboard belongs to it: the new key does not reach the board.
  click(game_, probe.path_to({"도움말"}, 1901)[0]);
  std::this_thread::sleep_for(400ms);
  xdotool({"keydown", "l"});
  std::this_thread::sleep_for(500ms);
  const std::vector<uint8_t> with_menu = p1_bits_area(screenshot("p1_key_with_menu_open"), bar);
  xdotool({"keyup", "l"});
  EXPECT_EQ(idle, with_menu);
  xdotool({"key", "Escape"});
  std::this_thread::sleep_for(300ms);

  // Quit from the menu: the program ends normally.
  choose(probe, {"파일"}, 1003);
  int status = -1;
  for (int i = 0; i < 100 && waitpid(child_, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  child_ = -1;
}

// 파일 > 열기... through Ctrl+O and the chooser's keys, then the recent sets of the file menu
// chosen by their number; a recent set that is gone gives the error box and the game goes on.
TEST_F(MenuOnXvfb, OpensSetsThroughTheChooserAndTheRecentSets) {
  ASSERT_NO_FATAL_FAILURE(open_game_window(500ms));
  MenuProbe probe(game_.w, game_.h);
  const std::string newer = (dir_ / "vtrndk.zip").string(), older = (dir_ / "vtrnkod.zip").string();
  const auto recent = [&](int n) {
    IniFile ini;
    ini.load(dir_ / kSettingsFileName);
    return ini.sections["States"]["Recent" + std::to_string(n)];
  };
  // The chooser starts in the ROM folder: "..", vtrndk.zip, vtrnkod.zip.
  xdotool({"key", "ctrl+o"});
  std::this_thread::sleep_for(500ms);
  screenshot("open_chooser");
  xdotool({"key", "End"});
  std::this_thread::sleep_for(200ms);
  xdotool({"key", "Return"});
  EXPECT_FALSE(find_window("Veltrona Korean - Old").empty()) << "the chooser did not open vtrnkod.zip";
  EXPECT_TRUE(wait_until(3000, [&] { return recent(1) == older; })) << recent(1);

  xdotool({"key", "ctrl+o"});
  std::this_thread::sleep_for(500ms);
  xdotool({"key", "Home", "Down", "Return"});
  EXPECT_FALSE(find_window("Veltrona Korean - New").empty()) << "the chooser did not open vtrndk.zip";
  EXPECT_TRUE(wait_until(3000, [&] { return recent(1) == newer && recent(2) == older; }));

  // 파일, then 2: the older set again.
  const ImVec2 file_menu = probe.path_to({"파일"}, 1001)[0];
  click(game_, file_menu);
  std::this_thread::sleep_for(400ms);
  screenshot("open_recent_menu");
  xdotool({"key", "2"});
  EXPECT_FALSE(find_window("Veltrona Korean - Old").empty()) << "recent set 2 did not open";
  EXPECT_TRUE(wait_until(3000, [&] { return recent(1) == older && recent(2) == newer; }));

  // vtrndk.zip is gone: choosing it shows the error box, the game keeps the set it has.
  fs::remove(dir_ / "vtrndk.zip");
  click(game_, file_menu);
  std::this_thread::sleep_for(400ms);
  xdotool({"key", "2"});
  const std::string box = find_dialog();
  ASSERT_FALSE(box.empty()) << "no error box";
  EXPECT_EQ(xdotool({"getwindowname", box}), "ROM 불러오기 실패");
  std::this_thread::sleep_for(300ms);
  xdotool({"key", "Return"});
  EXPECT_TRUE(dialog_gone());
  EXPECT_FALSE(find_window("Veltrona Korean - Old").empty());
  EXPECT_EQ(recent(1), older);
  int status = 0;
  EXPECT_EQ(waitpid(child_, &status, WNOHANG), 0) << "the program ended: status " << status;
}

// With OpenGL presentation (Mesa's software OpenGL on Xvfb) the menu bar and an open menu are
// drawn over the picture by the OpenGL backend.
TEST_F(MenuOnXvfb, MenuOverOpenGLPicture) {
  write_display_settings(1);
  ASSERT_NO_FATAL_FAILURE(open_game_window(800ms));
  if (file_value("Display", "Renderer") == 0) GTEST_SKIP() << "no usable OpenGL on this display";
  MenuProbe probe(game_.w, game_.h);
  const std::vector<ImVec2> points = probe.path_to({"설정"}, 1105);
  click(game_, points[0]);
  std::this_thread::sleep_for(500ms);
  const Image img = screenshot("menu_opengl");
  ASSERT_TRUE(covers_game(img));
  // The bar and the open menu are light grey over a mostly dark or blue picture.
  const auto light = [&](ImVec2 p) {
    const uint8_t* px = img.at(game_.x + static_cast<int>(p.x), game_.y + static_cast<int>(p.y));
    return px[0] > 180 && px[1] > 180 && px[2] > 180;
  };
  EXPECT_TRUE(light(ImVec2(static_cast<float>(game_.w) - 4, 4)));  // empty end of the bar
  int light_in_menu = 0;  // along the row of an item: background, with a few dark letters
  for (int dx = -50; dx < 50; ++dx) light_in_menu += light(ImVec2(points[1].x + static_cast<float>(dx), points[1].y - 7));
  EXPECT_GT(light_in_menu, 60);
  click(game_, ImVec2(static_cast<float>(game_.w) / 2, static_cast<float>(game_.h) - 8));
  std::this_thread::sleep_for(300ms);
  choose(probe, {"설정", "스캔라인"}, 1122);
  EXPECT_EQ(file_value_becomes("Display", "Scanline", 50), 50);

  // After a dialog closes the game window presents the game again, not what the dialog left.
  choose(probe, {"도움말"}, 1901);
  ASSERT_FALSE(find_dialog().empty()) << "no about box";
  std::this_thread::sleep_for(400ms);
  xdotool({"key", "Return"});
  ASSERT_TRUE(dialog_gone());
  std::this_thread::sleep_for(500ms);
  const Image after = screenshot("opengl_after_dialog");
  ASSERT_TRUE(covers_game(after));
  int dialog_grey = 0;  // the dialog's background colour inside the picture
  for (int y = game_.y + probe.bar_height(); y < game_.y + game_.h; ++y) {
    for (int x = game_.x; x < game_.x + game_.w; ++x) {
      const uint8_t* px = after.at(x, y);
      dialog_grey += px[0] == 240 && px[1] == 240 && px[2] == 240;
    }
  }
  EXPECT_LT(dialog_grey, 500);
}

// At the smallest scale (the default) every menu and every submenu opens whole: the window grows
// to the right and downwards while a menu is open, each submenu opens beside its menu, and the
// picture stays where it was, the same as the F12 picture outside the menus; with the menus
// closed the window is its own size again. Screenshots: menu_x1_<menu>_<step>.ppm.
TEST_F(MenuOnXvfb, EveryMenuOpensWholeAtTheSmallestScale) {
  std::ofstream(dir_ / kSettingsFileName) << "[Display]\nScale=1\nRenderer=0\n";
  ASSERT_NO_FATAL_FAILURE(open_game_window(800ms));
  MenuProbe probe(game_.w, game_.h);
  const int bar = probe.bar_height();
  ASSERT_EQ(game_.w, 256);
  ASSERT_EQ(game_.h, 224 + bar);
  const ImVec2 base(256.0f, static_cast<float>(224 + bar));

  // The game paused, and its picture saved with F12.
  xdotool({"key", "p"});
  std::this_thread::sleep_for(300ms);
  xdotool({"key", "F12"});
  fs::path png;
  ASSERT_TRUE(wait_until(5000, [&] {
    if (!fs::exists(dir_ / "screenshots")) return false;
    for (const auto& e : fs::directory_iterator(dir_ / "screenshots")) png = e.path();
    return !png.empty();
  }));
  std::vector<uint8_t> picture;
  ASSERT_TRUE(wait_until(5000, [&] {
    picture = decode_picture_png(png, dir_.path);
    return !picture.empty();
  })) << png;
  // Picture pixels (window coordinates below the bar) that differ from the F12 picture, outside
  // the menus' windows and the overlays (the paused game's indicator).
  std::vector<bool> overlay(256 * 224, false);
  const auto differing = [&](const Image& img, const std::vector<MenuItemRect>& popups) {
    int count = 0;
    if (!covers_game(img)) return -1;
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < 256; ++x) {
        const float wx = static_cast<float>(x), wy = static_cast<float>(y + bar);
        bool covered = overlay[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)];
        for (const MenuItemRect& r : popups) {
          covered |= wx >= r.x0 - 2 && wx < r.x1 + 2 && wy >= r.y0 - 2 && wy < r.y1 + 2;
        }
        if (covered) continue;
        const uint8_t* screen = img.at(game_.x + x, game_.y + bar + y);
        const uint8_t* shot = &picture[(static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 3];
        count += screen[0] != shot[0] || screen[1] != shot[1] || screen[2] != shot[2];
      }
    }
    return count;
  };
  // Once the screenshot's notice is gone, what differs is the indicator: a small plate in the
  // picture's bottom-left corner.
  std::this_thread::sleep_for(2500ms);
  const Image paused = screenshot("menu_x1_paused");
  ASSERT_TRUE(covers_game(paused));
  int plate = 0;
  for (int y = 0; y < 224; ++y) {
    for (int x = 0; x < 256; ++x) {
      const uint8_t* screen = paused.at(game_.x + x, game_.y + bar + y);
      const uint8_t* shot = &picture[(static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 3];
      if (screen[0] == shot[0] && screen[1] == shot[1] && screen[2] == shot[2]) continue;
      overlay[static_cast<size_t>(y) * 256 + static_cast<size_t>(x)] = true;
      ++plate;
      EXPECT_TRUE(x < 128 && y >= 160) << "the paused picture differs from the F12 picture at " << x << "," << y;
    }
  }
  ASSERT_LT(plate, 128 * 64) << "the paused picture is not the F12 picture";

  for (size_t m = 0; m < probe.tree().size(); ++m) {
    const MenuEntry& top = probe.tree()[m];
    SCOPED_TRACE(top.label);
    const std::vector<MenuProbe::Step> steps = probe.walk(top, base);
    // Every submenu lies inside the grown window and beside its menu as the program lays them out
    // (the walk of the program's own drawing code); on the display the menu opens, then its
    // largest submenu (the rest is the same drawing).
    size_t largest = 0;
    float largest_area = 0.0f;
    for (size_t i = 0; i < steps.size(); ++i) {
      const MenuProbe::Step& step = steps[i];
      for (const MenuItemRect& r : step.popups) {
        EXPECT_LE(r.x1, step.window.x) << r.entry->label;
        EXPECT_LE(r.y1, step.window.y) << r.entry->label;
      }
      ASSERT_EQ(step.popups.size(), i == 0 ? 1u : 2u) << "step " << i;
      if (i == 0) continue;
      const MenuItemRect& own = step.popups[0];
      const MenuItemRect& sub = step.popups[1];
      EXPECT_TRUE(sub.x0 >= own.x1 || sub.x1 <= own.x0) << sub.entry->label << " covers " << own.entry->label;
      const float area = (sub.x1 - sub.x0) * (sub.y1 - sub.y0);
      if (area > largest_area) {
        largest = i;
        largest_area = area;
      }
    }
    std::vector<size_t> shown{0};
    if (largest != 0) shown.push_back(largest);
    for (const size_t i : shown) {
      const MenuProbe::Step& step = steps[i];
      if (i == 0) {
        click(game_, step.point);
      } else {
        move(game_, step.point);
      }
      std::this_thread::sleep_for(300ms);
      const Rect grown = geometry(game_id_);
      EXPECT_EQ(grown.w, static_cast<int>(step.window.x)) << "step " << i;
      EXPECT_EQ(grown.h, static_cast<int>(step.window.y)) << "step " << i;
      const Image img = screenshot("menu_x1_" + std::to_string(m + 1) + "_" + std::to_string(i));
      EXPECT_EQ(differing(img, step.popups), 0) << "the picture moved or changed beside the open menus, step " << i;
      // The menu's background where the probe drew the last opened menu.
      const MenuItemRect& last = step.popups.back();
      const uint8_t* px = img.at(game_.x + static_cast<int>(last.x1) - 3, game_.y + static_cast<int>(last.y1) - 3);
      EXPECT_GT(px[0] + px[1] + px[2], 3 * 180) << last.entry->label << " not drawn where it should be";
    }
    xdotool({"key", "Escape"});
    std::this_thread::sleep_for(250ms);
    const Rect closed = geometry(game_id_);
    EXPECT_EQ(closed.w, 256);
    EXPECT_EQ(closed.h, 224 + bar);
  }
  // The file chooser opens at a readable size too: the window grows for it, and Escape gives it
  // its own size back.
  xdotool({"key", "ctrl+o"});
  EXPECT_TRUE(wait_until(5000, [&] {
    const Rect r = geometry(game_id_);
    return r.w == kChooserRoomWidth && r.h == bar + kChooserRoomHeight;
  })) << "the window did not grow for the chooser";
  screenshot("menu_x1_chooser");
  xdotool({"key", "Escape"});
  EXPECT_TRUE(wait_until(5000, [&] {
    const Rect r = geometry(game_id_);
    return r.w == 256 && r.h == 224 + bar;
  })) << "the window did not come back after the chooser";
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, WNOHANG), 0) << "the program ended: status " << status;
  EXPECT_EQ(differing(screenshot("menu_x1_closed"), {}), 0);
}

}  // namespace
