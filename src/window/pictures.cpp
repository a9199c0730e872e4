#include "window/pictures.h"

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
Picture Draw(int w, int h, std::uint32_t left_button, std::uint32_t right_button) {
  auto image = std::make_shared<Image>();
  image->width = w;
  image->height = h;
  image->pixels.assign(static_cast<size_t>(w * h), kClear);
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
        if (std::abs(x + 0.5 - cx) < std::max(1.0, w / 80.0) && y < cy - ry) px = kOutline;
        continue;
      }
      double edge = 1.0 - 2.5 / std::min(rx, ry);
      if (d > edge * edge) {
        px = kOutline;
      } else if (y + 0.5 < split_y) {
        if (std::abs(x + 0.5 - cx) < std::max(1.0, w / 90.0) ||
            std::abs(y + 0.5 - split_y) < std::max(1.0, h / 90.0))
          px = kOutline;
        else
          px = x + 0.5 < cx ? left_button : right_button;
      } else {
        px = std::abs(y + 0.5 - split_y) < std::max(1.0, h / 90.0) ? kOutline : kBody;
      }
    }
  }
  return image;
}

}  // namespace

Picture MousePicture(MouseSide side, ButtonLook look) {
  std::uint32_t fill = look == ButtonLook::Red ? kRed : kDark;
  if (side == MouseSide::Left) return Draw(155, 117, fill, kButtonGrey);
  return Draw(154, 117, kButtonGrey, fill);
}

Picture AppIcon() { return Draw(32, 32, kRed, kRed); }

}  // namespace pulsator
