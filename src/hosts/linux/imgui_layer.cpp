/*
 * Builds and looks after the Dear ImGui state behind the menus and dialogs: one font atlas, the
 * contexts that borrow it, and the SDL and OpenGL backends tied to the game window. A view is
 * created first, which loads the font and decides between Korean and English text, then attached
 * to a window, detached when that window goes, and destroyed last. Modal windows make further
 * contexts from the same atlas. Drawing without OpenGL goes through a software renderer that
 * writes into an SDL surface. Much of this acts on ImGui's current context, so which context is
 * current matters at each step.
 */
#include "hosts/linux/imgui_layer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <system_error>

#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/imgui_soft_renderer.h"
#include "ui/text/english_fallback.h"
#include "ui/overlay/indicators.h"

namespace {

constexpr float kFontPixels = 16.0f;

// Latin-1, arrows (pad hat bindings), Hangul compatibility jamo and all Hangul syllables.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2190, 0x2193, 0x3131, 0x3163,
                                    0xAC00, 0xD7A3, 0xFFFD, 0xFFFD, 0};

// Tried in order, so earlier entries win. The null at the end stops the loops and must stay last.
constexpr const char* kFontCandidates[] = {
    "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
    "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
    "/usr/share/fonts/truetype/nanum/NanumSquareR.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf",
    "C:/Windows/Fonts/malgun.ttf",
    nullptr};

// The error_code overload reports failure by returning false instead of throwing, so an unreadable
// path counts as absent.
bool file_exists(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

void load_fonts(ImGuiMenuView& view, const char* const* candidates) {
  ImFontConfig config;
  // No oversampling, because the range 0xAC00 to 0xD7A3 alone holds 11172 syllables and each extra
  // sample would enlarge the atlas.
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.PixelSnapH = true;
  for (const char* const* p = candidates; *p != nullptr; ++p) {
    if (!file_exists(*p)) continue;
    if (view.fonts->AddFontFromFileTTF(*p, kFontPixels, &config, kGlyphRanges) != nullptr) {
      view.korean_font = true;
      view.font_size = kFontPixels;
      break;
    }
  }
  // korean_font stays false here, which makes shown_text translate to English; the default font
  // has no Hangul.
  if (!view.korean_font) {
    std::fprintf(stderr,
                 "warning: no Korean font found (install fonts-nanum for "
                 "/usr/share/fonts/truetype/nanum/NanumGothic.ttf); menus and dialogs are shown "
                 "in English\n");
    ImFontConfig fallback;
    fallback.SizePixels = 13.0f;
    view.fonts->AddFontDefault(&fallback);
    view.font_size = 13.0f;
  }
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  // Asking for the pixels builds the atlas now; the results themselves are not used here.
  view.fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
}

// Changes the current context only, so a new context must be made current before this is called.
void apply_style() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.FramePadding = ImVec2(6.0f, 4.0f);
  style.ItemSpacing = ImVec2(8.0f, 6.0f);
  style.WindowRounding = 0.0f;
  style.PopupRounding = 0.0f;
  style.FrameRounding = 2.0f;
  style.WindowBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
  style.DisplaySafeAreaPadding = ImVec2(0.0f, 0.0f);  // menus may use the window up to its edges
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written beside the program
  io.LogFilename = nullptr;
}

}  // namespace

void track_pointer(TrackedPointer& pointer, const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      pointer = {true, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer = {true, static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      break;
    case SDL_WINDOWEVENT:
      // Only the flag is cleared; the old position remains but is ignored until the next mouse
      // event.
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer.inside = false;
      break;
    default:
      break;
  }
}

// Call between the SDL backend's NewFrame and ImGui::NewFrame: the backend may set MousePos
// itself, and ImGui reads it at the start of the frame. Outside the window the backend's value
// stands.
void use_tracked_pointer(const TrackedPointer& pointer) {
  if (pointer.inside) ImGui::GetIO().MousePos = ImVec2(pointer.x, pointer.y);
}

const char* const* korean_font_candidates() { return kFontCandidates; }

// Checks only that a file exists and needs no ImGui state, so it also works before a view is made.
// A view's korean_font says whether a font really loaded.
bool korean_font_installed() {
  for (const char* const* p = kFontCandidates; *p != nullptr; ++p) {
    if (file_exists(*p)) return true;
  }
  return false;
}

std::string shown_text(const ImGuiMenuView& view, std::string_view utf8) {
  return view.korean_font ? std::string(utf8) : english_fallback(utf8);
}

ImGuiMenuView* imgui_view(const SdlHost& host) {
  return host.play.menu != nullptr ? static_cast<ImGuiMenuView*>(host.play.menu->view) : nullptr;
}

ImGuiMenuView* create_menu_view(const char* const* font_candidates) {
  auto* view = new ImGuiMenuView;
  view->fonts = IM_NEW(ImFontAtlas)();
  // Fonts come first: the context shares this atlas, and the indicator labels below depend on
  // korean_font.
  load_fonts(*view, font_candidates);
  view->context = create_view_context(*view);
  view->drawn.reserve(256);
  for (Indicator i : {Indicator::Recording, Indicator::Replay, Indicator::Rewind, Indicator::FastForward}) {
    view->indicator_labels[static_cast<size_t>(i)] = shown_text(*view, indicator_text(i));
  }
  view->popups.reserve(8);
  return view;
}

// The context borrows the view's atlas, so it must be destroyed before the atlas is. The caller's
// context is made current again; if there was none, the new one stays current.
ImGuiContext* create_view_context(const ImGuiMenuView& view) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext(view.fonts);
  ImGui::SetCurrentContext(context);
  apply_style();
  ImGui::SetCurrentContext(previous != nullptr ? previous : context);
  return context;
}

// Backends are not shut down here, so an attached view has to go through detach_menu_view first.
// The context goes before the atlas it borrows.
void destroy_menu_view(ImGuiMenuView* view) {
  if (view == nullptr) return;
  if (view->context != nullptr) ImGui::DestroyContext(view->context);
  if (ImGui::GetCurrentContext() == view->context) ImGui::SetCurrentContext(nullptr);
  IM_DELETE(view->fonts);
  delete view;
}

int menu_bar_height_of(const ImGuiMenuView& view) {
  // Font size plus the vertical FramePadding of 4 above and below, as set in apply_style: 16 + 8 =
  // 24, or 13 + 8 = 21 with the fallback font. Change both places together.
  return static_cast<int>(view.font_size + 2.0f * 4.0f);
}

void attach_menu_view(SdlHost& host, ImGuiMenuView& view) {
  // Detaching first lets this be called again for a recreated window. With no window the view
  // simply stays detached.
  detach_menu_view(view);
  if (host.video.window == nullptr) return;
  ImGui::SetCurrentContext(view.context);
  if (host.video.gl_active && host.video.gl_context != nullptr) {
    ImGui_ImplSDL2_InitForOpenGL(host.video.window, host.video.gl_context);
    ImGui_ImplOpenGL2_Init();
    view.gl_backend = true;
  } else {
    // Sets up only SDL input and window handling; no renderer backend is started on this path.
    ImGui_ImplSDL2_InitForSDLRenderer(host.video.window);
    view.gl_backend = false;
  }
  view.attached_window = host.video.window;
  view.asked_w = 0;  // a new window has its own size
  view.asked_h = 0;
  // Take the keyboard focus (without a window manager nobody else gives it), so that keys and
  // the pointer position reach the menu bar.
  SDL_SetWindowInputFocus(host.video.window);
}

// Does nothing when already detached. Otherwise it leaves the view's context current, so a caller
// working in another context must restore it.
void detach_menu_view(ImGuiMenuView& view) {
  if (view.attached_window == nullptr) return;
  ImGui::SetCurrentContext(view.context);
  // Uses the flag recorded at attach time, as the host's OpenGL state may have changed since.
  if (view.gl_backend) ImGui_ImplOpenGL2_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  view.attached_window = nullptr;
  view.gl_backend = false;
  view.has_keyboard = false;
  view.menu_open = false;
}

// Draws the current context's last ImGui::Render result, so that context must use this view's
// atlas.
void render_imgui_into_surface(const ImGuiMenuView& view, SDL_Surface* surface) {
  ImDrawData* data = ImGui::GetDrawData();
  if (surface == nullptr || data == nullptr || surface->format == nullptr) return;
  const bool lock = SDL_MUSTLOCK(surface);
  if (lock && SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat& f = *surface->format;
  SoftCanvas canvas;
  canvas.pixels = static_cast<uint8_t*>(surface->pixels);
  canvas.pitch = surface->pitch;
  canvas.width = surface->w;
  canvas.height = surface->h;
  canvas.bytes_per_pixel = f.BytesPerPixel;
  // Shift, loss and mask describe the channel layout. In a 5-6-5 surface red has a loss of 3, so
  // 255 becomes 255 >> 3 = 31 before it is shifted into place.
  canvas.r_shift = f.Rshift;
  canvas.g_shift = f.Gshift;
  canvas.b_shift = f.Bshift;
  canvas.r_loss = f.Rloss;
  canvas.g_loss = f.Gloss;
  canvas.b_loss = f.Bloss;
  canvas.r_mask = f.Rmask;
  canvas.g_mask = f.Gmask;
  canvas.b_mask = f.Bmask;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  view.fonts->GetTexDataAsAlpha8(&alpha, &width, &height);
  render_draw_data_soft(*data, canvas, SoftTexture{alpha, width, height});
  if (lock) SDL_UnlockSurface(surface);
}
