// Notices and state indicators on Windows: each text drawn once by GDI (the system's menu face,
// anti-aliased, at the size the overlay layout gives for the picture) into a coverage mask and
// kept while it is shown; the plates placed by the shared overlay layout and blended by the
// shared plate code, into the window surface (software) or as one blended texture quad each (OpenGL).
#include "hosts/win32/notices_win32.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"
#include "hosts/win32/dpi_win32.h"
#include "hosts/win32/host_window_win32.h"
#include "hosts/sdl/pacing.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/overlay/indicators.h"
#include "ui/overlay/overlay_layout.h"

namespace {

constexpr size_t kMaskCacheSize = 12;
constexpr int kMaxPlates = NoticeCache::kMaxPlates;

// The notice font: the menu bar's face at the window's DPI, at the cell height the overlay
// layout gives for the picture's size.
HFONT create_notice_font(unsigned dpi, int font_px) {
  LOGFONTW font{};
  // The face the Korean menu bar is drawn with.
  if (!system_font_for_dpi(dpi, true, font)) {
    std::wcscpy(font.lfFaceName, L"Malgun Gothic");
    font.lfCharSet = DEFAULT_CHARSET;
  }
  font.lfHeight = -font_px;
  font.lfWidth = 0;
  font.lfQuality = ANTIALIASED_QUALITY;  // grey levels, not ClearType's coloured fringes
  return CreateFontIndirectW(&font);
}

// Draws text (wrapped at max_width) white on black and keeps the grey level as coverage.
bool draw_text_mask(const std::string& utf8, int max_width, int font_px, unsigned dpi, TextMask& out) {
  const std::wstring text = utf8_to_utf16(utf8);
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  HFONT font = create_notice_font(dpi, font_px);
  HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
  // DT_EDITCONTROL also breaks a word longer than the line (a screenshot's file name).
  constexpr UINT kFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT | DT_TOP;
  RECT extent{0, 0, max_width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &extent, kFormat | DT_CALCRECT);
  const int w = std::clamp(static_cast<int>(extent.right), 1, max_width);
  const int h = std::max(1, static_cast<int>(extent.bottom));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const bool ok = bitmap != nullptr && bits != nullptr;
  if (ok) {
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    std::memset(bits, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT box{0, 0, w, h};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, kFormat);
    GdiFlush();
    out.w = w;
    out.h = h;
    out.coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto* px = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < out.coverage.size(); ++i) {
      const uint32_t c = px[i];
      out.coverage[i] = static_cast<uint8_t>(std::max({c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}));
    }
    SelectObject(dc, old_bitmap);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (old_font != nullptr) SelectObject(dc, old_font);
  if (font != nullptr) DeleteObject(font);
  DeleteDC(dc);
  return ok;
}

const TextMask* cached_mask(const NoticeCache& cache, std::string_view text, int width_limit, int font_px) {
  for (const CachedTextMask& entry : cache.masks) {
    if (entry.width_limit == width_limit && entry.font_px == font_px && entry.text == text) return &entry.mask;
  }
  return nullptr;
}

// Draws the masks of the texts that are not kept yet, then drops the oldest kept ones beyond the
// cache's size that none of the texts needs. (Pointers into the cache are taken only after this:
// inserting and dropping move its entries.)
void prepare_masks(NoticeCache& cache, const std::string_view* texts, int count, int width_limit, int font_px) {
  for (int i = 0; i < count; ++i) {
    if (cached_mask(cache, texts[i], width_limit, font_px) != nullptr) continue;
    CachedTextMask entry;
    entry.text = std::string(texts[i]);
    entry.width_limit = width_limit;
    entry.font_px = font_px;
    if (draw_text_mask(entry.text, width_limit, font_px, cache.dpi, entry.mask)) cache.masks.push_back(std::move(entry));
  }
  for (auto it = cache.masks.begin(); it != cache.masks.end() && cache.masks.size() > kMaskCacheSize;) {
    bool needed = false;
    for (int i = 0; i < count && !needed; ++i) {
      needed = it->width_limit == width_limit && it->font_px == font_px && it->text == texts[i];
    }
    it = needed ? it + 1 : cache.masks.erase(it);
  }
}

bool same_plates(const ReportedPlates& reported, const NoticePlate* plates, int count) {
  if (count != reported.count) return false;
  for (int i = 0; i < count; ++i) {
    const NoticePlate& a = plates[i];
    const NoticePlate& b = reported.plates[static_cast<size_t>(i)];
    if (a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h) return false;
  }
  return true;
}

// The plates' places on standard error ("[notice] plates=X,Y,W,H;..." or "[indicator] ..."), for
// tests and bug reports, when they change.
void report_plates(ReportedPlates& reported, const char* what, const NoticePlate* plates, int count) {
  if (!diagnostics_enabled() || same_plates(reported, plates, count)) return;
  std::string line = std::string("[") + what + "] plates=";
  for (int i = 0; i < count; ++i) {
    const NoticePlate& p = plates[i];
    line += (i == 0 ? "" : ";") + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.w) + "," +
            std::to_string(p.h);
    reported.plates[static_cast<size_t>(i)] = p;
  }
  reported.count = count;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

int power_of_two_at_least(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

void draw_plates_gl(NoticeCache& cache, int ow, int oh, const NoticePlate* plates, const TextMask* const* masks,
                    int count) {
  if (cache.texture == 0) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return;
    cache.texture = texture;
    cache.texture_w = 0;
    cache.texture_h = 0;
  }
  glBindTexture(GL_TEXTURE_2D, cache.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, ow, oh, 0.0, -1.0, 1.0);  // pixel coordinates, y down
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    const NoticePlate& p = plates[i];
    if (p.w <= 0 || p.h <= 0) continue;
    // OpenGL 1.1 textures have power-of-two sides: the texture grows to the largest plate.
    const int tw = std::max(cache.texture_w, power_of_two_at_least(p.w));
    const int th = std::max(cache.texture_h, power_of_two_at_least(p.h));
    if (tw != cache.texture_w || th != cache.texture_h) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      cache.texture_w = tw;
      cache.texture_h = th;
    }
    notice_plate_rgba(p, *masks[i], cache.rgba);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, cache.rgba.data());
    const float s1 = static_cast<float>(p.w) / static_cast<float>(tw);
    const float t1 = static_cast<float>(p.h) / static_cast<float>(th);
    const auto x0 = static_cast<float>(p.x);
    const auto y0 = static_cast<float>(p.y);
    const auto x1 = static_cast<float>(p.x + p.w);
    const auto y1 = static_cast<float>(p.y + p.h);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, 0.0f);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, t1);
    glVertex2f(x0, y1);
    glEnd();
  }
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void draw_plates_software(SDL_Surface* surface, const NoticePlate* plates, const TextMask* const* masks, int count) {
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4) return;
  const bool locked = SDL_MUSTLOCK(surface);
  if (locked && SDL_LockSurface(surface) != 0) return;
  for (int i = 0; i < count; ++i) {
    blend_notice_plate(static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h, f->Rshift,
                       f->Gshift, f->Bshift, plates[i], *masks[i]);
  }
  if (locked) SDL_UnlockSurface(surface);
}

}  // namespace

void draw_notices_win32(SdlHost& host, NoticeCache& cache) {
  std::array<ShownNotice, NoticeBoard::kMaxTimed + 1> shown{};
  const int count = notices_shown(host.play.notices, monotonic_now_ns(), shown);
  const IndicatorList indicators = active_indicators(indicator_state(host.play));
  int ow = 0;
  int oh = 0;
  if (host.video.gl_active) {
    if (host.video.window != nullptr) SDL_GL_GetDrawableSize(host.video.window, &ow, &oh);
  } else if (host.video.window_surface != nullptr) {
    ow = host.video.window_surface->w;
    oh = host.video.window_surface->h;
  }
  // Indicators first (top-right), then the notices (bottom-left) in the room left below them.
  std::array<const TextMask*, kMaxPlates * 2> masks{};
  std::array<NoticePlate, kMaxPlates * 2> plates{};
  int badge_count = 0;
  int notice_count = 0;
  if (ow > 0 && oh > 0) {
    const int top = host.play.settings.fullscreen ? 0 : host.video.menu_bar_height;
    PictureRect r = picture_rect(ow, oh - top, host.play.settings.scale, host.play.settings.fullscreen);
    r.y += top;
    const OverlayMetrics m = overlay_metrics(r);
    if (count > 0 || indicators.count > 0) {
      const unsigned dpi = window_dpi(dialog_owner(host));
      if (dpi != cache.dpi) cache.masks.clear();  // drawn for another monitor
      cache.dpi = dpi;
    }
    // Indicators' texts first, then the notices': both in one call, so neither drops the other's masks.
    std::array<std::string_view, kMaxPlates * 2> texts{};
    for (int i = 0; i < indicators.count; ++i) {
      texts[static_cast<size_t>(i)] = indicator_text(indicators.items[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < count; ++i) texts[static_cast<size_t>(indicators.count + i)] = *shown[static_cast<size_t>(i)].text;
    prepare_masks(cache, texts.data(), indicators.count + count, m.text_width_limit, m.font_px);

    std::array<TextExtent, kMaxPlates> extents{};
    std::array<uint32_t, kMaxPlates> colours{};
    for (int i = 0; i < indicators.count; ++i) {
      const TextMask* mask = cached_mask(cache, texts[static_cast<size_t>(i)], m.text_width_limit, m.font_px);
      if (mask == nullptr) continue;
      masks[static_cast<size_t>(badge_count)] = mask;
      extents[static_cast<size_t>(badge_count)] = TextExtent{mask->w, mask->h};
      colours[static_cast<size_t>(badge_count)] = indicator_colour(indicators.items[static_cast<size_t>(i)]);
      ++badge_count;
    }
    const int notices_top = layout_indicator_plates(m, extents.data(), colours.data(), badge_count, plates.data());

    std::array<float, kMaxPlates> opacity{};
    std::array<const TextMask*, kMaxPlates> notice_masks{};
    int measured = 0;
    for (int i = 0; i < count; ++i) {
      const TextMask* mask =
          cached_mask(cache, texts[static_cast<size_t>(indicators.count + i)], m.text_width_limit, m.font_px);
      if (mask == nullptr) continue;
      notice_masks[static_cast<size_t>(measured)] = mask;
      extents[static_cast<size_t>(measured)] = TextExtent{mask->w, mask->h};
      opacity[static_cast<size_t>(measured)] = shown[static_cast<size_t>(i)].opacity;
      ++measured;
    }
    std::array<NoticePlate, kMaxPlates> placed{};
    const int first = layout_notice_plates(m, notices_top, extents.data(), opacity.data(), measured, placed.data());
    for (int i = first; i < measured; ++i) {
      const auto k = static_cast<size_t>(badge_count + notice_count);
      plates[k] = placed[static_cast<size_t>(i)];
      masks[k] = notice_masks[static_cast<size_t>(i)];
      ++notice_count;
    }
  }
  report_plates(cache.reported_indicators, "indicator", plates.data(), badge_count);
  report_plates(cache.reported_notices, "notice", plates.data() + badge_count, notice_count);
  const int drawn = badge_count + notice_count;
  if (drawn == 0) return;
  if (host.video.gl_active) {
    draw_plates_gl(cache, ow, oh, plates.data(), masks.data(), drawn);
  } else if (host.video.window_surface != nullptr) {
    draw_plates_software(host.video.window_surface, plates.data(), masks.data(), drawn);
  }
}

void forget_notice_texture(NoticeCache& cache) {
  cache.texture = 0;
  cache.texture_w = 0;
  cache.texture_h = 0;
}
