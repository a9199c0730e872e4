#include "window/pictures.h"

#include <algorithm>
#include <cmath>

namespace pulsator {
namespace {

constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kOutline = 0xFF303030;
constexpr std::uint32_t kBody = 0xFFA8A8A8;
constexpr std::uint32_t kButtonGrey = 0xFFC8C8C8;
constexpr std::uint32_t kRed = 0xFFE01010;
constexpr std::uint32_t kDark = 0xFF383838;

// Draws the mouse into a w x h image; left_button/right_button are the fills.
// `scale`: the size against the design's, which the lines' widths follow.
Picture Draw(int w, int h, std::uint32_t left_button, std::uint32_t right_button, double scale) {
  auto image = std::make_shared<Image>();
  image->width = w;
  image->height = h;
  image->pixels.assign(static_cast<size_t>(w * h), kClear);
  image->redraw = [w, h, left_button, right_button, scale](int width, int height) {
    return Draw(width, height, left_button, right_button,
                scale * std::min(static_cast<double>(width) / w, static_cast<double>(height) / h));
  };
  double cx = w / 2.0, cy = h * 0.55;
  double rx = std::min(w * 0.32, h * 0.36), ry = h * 0.42;
  double split_y = cy - ry * 0.25;  // buttons above this line
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      double d = dx * dx + dy * dy;
      std::uint32_t& px = image->pixels[static_cast<size_t>(y * w + x)];
      if (d > 1.0) {
        // The cable, from the top of the body to the top edge.
        if (std::abs(x + 0.5 - cx) < std::max(scale, w / 80.0) && y < cy - ry) px = kOutline;
        continue;
      }
      double edge = 1.0 - 2.5 * scale / std::min(rx, ry);
      if (d > edge * edge) {
        px = kOutline;
      } else if (y + 0.5 < split_y) {
        if (std::abs(x + 0.5 - cx) < std::max(scale, w / 90.0) ||
            std::abs(y + 0.5 - split_y) < std::max(scale, h / 90.0))
          px = kOutline;
        else
          px = x + 0.5 < cx ? left_button : right_button;
      } else {
        px = std::abs(y + 0.5 - split_y) < std::max(scale, h / 90.0) ? kOutline : kBody;
      }
    }
  }
  return image;
}

}  // namespace

Picture MousePicture(MouseSide side, ButtonLook look) {
  std::uint32_t fill = look == ButtonLook::Red ? kRed : kDark;
  if (side == MouseSide::Left) return Draw(155, 117, fill, kButtonGrey, 1.0);
  return Draw(154, 117, kButtonGrey, fill, 1.0);
}

Picture AppIcon(int size) { return Draw(size, size, kRed, kRed, size / 32.0); }

}  // namespace pulsator
