// Build tool: writes the program's icon (the window's icon image, drawn
// afresh at each size) as an .ico file for the executable's resources. The
// sizes are those Windows shows at 100 % to 200 % scaling and in Explorer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "window/pictures.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image of the file: a BITMAPINFOHEADER, bottom-up BGRA rows, then an
// AND mask that leaves the alpha channel in charge.
std::vector<std::uint8_t> IconImage(const pulsator::Image& icon) {
  const auto w = static_cast<std::uint32_t>(icon.width), h = static_cast<std::uint32_t>(icon.height);
  const std::uint32_t mask_row = (w + 31) / 32 * 4;
  std::vector<std::uint8_t> out;
  Put32(out, 40);
  Put32(out, w);
  Put32(out, h * 2);  // the colour and the mask rows
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, w * h * 4 + mask_row * h);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (std::uint32_t y = h; y-- > 0;)
    for (std::uint32_t x = 0; x < w; ++x) Put32(out, icon.pixels[y * w + x]);
  for (std::uint32_t y = h; y-- > 0;)
    for (std::uint32_t i = 0; i < mask_row; ++i) {
      std::uint8_t bits = 0;
      for (std::uint32_t b = 0; b < 8; ++b) {
        std::uint32_t x = i * 8 + b;
        if (x < w && (icon.pixels[y * w + x] >> 24) == 0) bits |= 0x80 >> b;
      }
      out.push_back(bits);
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon <out.ico>\n");
    return 2;
  }
  const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
  std::vector<std::vector<std::uint8_t>> images;
  for (int size : sizes) images.push_back(IconImage(*pulsator::AppIcon(size)));

  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(images.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));  // 256 is written as 0
    out.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(images[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}
