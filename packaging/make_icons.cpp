// Build tool: writes the program's icon (the window's icon image, drawn at
// each size) as PNG files of an icon theme:
//   make_icons <folder> <name> <size>...  ->  <folder>/<size>x<size>/apps/<name>.png
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "window/pictures.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icons <folder> <name> <size>...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    if (size <= 0) return 2;
    pulsator::Picture icon = pulsator::AppIcon(size);
    QImage image(size, size, QImage::Format_ARGB32);  // 0xAARRGGBB, as the picture
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        image.setPixel(x, y, icon->pixels[static_cast<size_t>(y * size + x)]);
    QString folder = QString("%1/%2x%2/apps").arg(argv[1]).arg(size);
    if (!QDir().mkpath(folder)) return 1;
    if (!image.save(folder + "/" + argv[2] + ".png", "PNG")) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
