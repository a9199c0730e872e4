// Drawing resources for the model's fonts, colours and images, made once and
// kept for the life of the process.
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/controls.h"

namespace pulsator::win32 {

// A model colour as a COLORREF; values with the top bit set name a system colour.
COLORREF ToColorRef(Color color);
HBRUSH SolidBrush(Color color);
HBRUSH SolidBrush(COLORREF color);
// The font at the given dots per inch.
HFONT FontFor(const Font& font, int dpi);
// Twips (1/1440 inch) to pixels and back at the given dots per inch.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);
// Draws the image at (x, y), its transparent parts showing `background`.
void DrawImage(HDC dc, const Image& image, int x, int y, COLORREF background);
// A window icon made from the image; null for an empty image.
HICON IconFromImage(const Image& image);

}  // namespace pulsator::win32
