// The window's images drawn in code, and drawn again at other sizes.
#include <gtest/gtest.h>

#include <cstdint>

#include "window/pictures.h"

namespace pulsator {
namespace {

// The share of opaque pixels of one colour, 0..1.
double Share(const Image& image, std::uint32_t color) {
  size_t n = 0;
  for (std::uint32_t p : image.pixels) n += p == color;
  return static_cast<double>(n) / static_cast<double>(image.pixels.size());
}

constexpr std::uint32_t kRed = 0xFFE01010, kOutline = 0xFF303030, kBody = 0xFFA8A8A8;

TEST(Pictures, EachPictureIsDrawnAgainAtAnySizeWithTheSameLook) {
  struct Case {
    const char* what;
    Picture picture;
    int width, height;
  };
  const Case cases[] = {
      {"left mouse", MousePicture(MouseSide::Left, ButtonLook::Red), 155, 117},
      {"right mouse", MousePicture(MouseSide::Right, ButtonLook::Red), 154, 117},
      {"icon", AppIcon(), 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.picture->width, c.width);
    ASSERT_EQ(c.picture->height, c.height);
    ASSERT_TRUE(c.picture->redraw);
    // At its own size the new drawing is the same picture, pixel for pixel.
    EXPECT_EQ(c.picture->redraw(c.width, c.height)->pixels, c.picture->pixels);
    for (double scale : {1.25, 1.5, 2.0, 3.0}) {
      int w = static_cast<int>(c.width * scale), h = static_cast<int>(c.height * scale);
      Picture big = c.picture->redraw(w, h);
      ASSERT_EQ(big->width, w);
      ASSERT_EQ(big->height, h);
      ASSERT_EQ(big->pixels.size(), static_cast<size_t>(w * h));
      // The same shares of button, outline and body: drawn larger, not thinner.
      for (std::uint32_t color : {kRed, kOutline, kBody})
        EXPECT_NEAR(Share(*big, color), Share(*c.picture, color), 0.02) << scale << " " << color;
      EXPECT_TRUE(big->redraw) << "a redrawn picture can be redrawn again";
    }
  }
}

TEST(Pictures, TheIconAtTheSizesOfAnIconTheme) {
  for (int size : {16, 24, 48, 64, 128, 256}) {
    Picture icon = AppIcon(size);
    ASSERT_EQ(icon->width, size);
    ASSERT_EQ(icon->height, size);
    EXPECT_GT(Share(*icon, kRed), 0.03) << size;
    EXPECT_GT(Share(*icon, kOutline), 0.02) << size;
    EXPECT_EQ(icon->pixels.front() >> 24, 0u) << "the corners are clear";
  }
}

}  // namespace
}  // namespace pulsator
