#include "platform/win32/window/gdi.h"

#include "platform/render_rules.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/win32/text.h"

namespace pulsator::win32 {

COLORREF ToColorRef(Color color) {
  if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFFu));
  return static_cast<COLORREF>(color & 0x00FFFFFFu);
}

HBRUSH SolidBrush(Color color) { return SolidBrush(ToColorRef(color)); }

HBRUSH SolidBrush(COLORREF color) {
  static std::map<COLORREF, HBRUSH> brushes;
  HBRUSH& brush = brushes[color];
  if (!brush) brush = CreateSolidBrush(color);
  return brush;
}

HFONT FontFor(const Font& font, int dpi) {
  using Key = std::tuple<std::string, long, bool, bool, int>;
  static std::map<Key, HFONT> fonts;
  long hundredths = std::lround(font.size * 100);
  HFONT& handle = fonts[Key{font.name, hundredths, font.bold, font.italic, dpi}];
  if (!handle) {
    int height = -static_cast<int>(std::lround(font.size * dpi / 72.0));
    handle = CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE,
                         FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Widen(font.name).c_str());
  }
  return handle;
}

int TwipsToPixels(int twips, int dpi) { return render::TwipsToPixels(twips, dpi); }
int PixelsToTwips(int pixels, int dpi) { return render::PixelsToTwips(pixels, dpi); }

namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace

void DrawImage(HDC dc, const Image& image, int x, int y, COLORREF background) {
  if (image.width <= 0 || image.height <= 0) return;
  // Blended here against the background: 0xAARRGGBB in, 0x00RRGGBB (BGRA bytes) out.
  std::vector<std::uint32_t> rows(image.pixels.size());
  std::uint32_t br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::uint32_t p = image.pixels[i], a = p >> 24;
    std::uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    r = (r * a + br * (255 - a)) / 255;
    g = (g * a + bg * (255 - a)) / 255;
    b = (b * a + bb * (255 - a)) / 255;
    rows[i] = (r << 16) | (g << 8) | b;
  }
  BITMAPINFO info = TopDown32(image.width, image.height);
  SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(image.width), static_cast<DWORD>(image.height), 0,
                    0, 0, static_cast<UINT>(image.height), rows.data(), &info, DIB_RGB_COLORS);
}

HICON IconFromImage(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  BITMAPINFO info = TopDown32(image.width, image.height);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  // Straight alpha in the model, premultiplied in an icon's colour bitmap.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t p = image.pixels[i], a = p >> 24;
    std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                  b = (p & 0xFF) * a / 255;
    out[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  // The alpha channel decides; an all-opaque mask serves systems without it.
  std::vector<BYTE> mask_bits(static_cast<size_t>((image.width + 15) / 16 * 2 * image.height), 0);
  HBITMAP mask = CreateBitmap(image.width, image.height, 1, 1, mask_bits.data());
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmColor = color;
  icon.hbmMask = mask;
  HICON handle = CreateIconIndirect(&icon);
  DeleteObject(color);
  DeleteObject(mask);
  return handle;
}

}  // namespace pulsator::win32
