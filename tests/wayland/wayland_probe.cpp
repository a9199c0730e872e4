// A window that runs natively on Wayland (or on X11 with QT_QPA_PLATFORM=xcb)
// and logs what it gets, one line each, on CLOCK_MONOTONIC:
//   platform <Qt platform name>       first
//   ready                             once shown and exposed
//   enter|leave <ns>                  the pointer came onto / left the window
//   press|release <button 1 left, 3 right> <ns>
//   key <native scan code> <ns>
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <time.h>

namespace {

long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
  }
}

class Probe : public QWidget {
 protected:
  void showEvent(QShowEvent*) override {}
  void paintEvent(QPaintEvent*) override {
    if (!ready_) {
      ready_ = true;
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
  // Which surface a click goes to is the compositor's pointer focus, which
  // these lines show: a click sent while the pointer is elsewhere is lost.
  void enterEvent(QEnterEvent*) override { Log("enter"); }
  void leaveEvent(QEvent*) override { Log("leave"); }
  void mousePressEvent(QMouseEvent* e) override { Log("press", ButtonNumber(e->button())); }
  void mouseReleaseEvent(QMouseEvent* e) override { Log("release", ButtonNumber(e->button())); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { Log("press", ButtonNumber(e->button())); }
  void keyPressEvent(QKeyEvent* e) override {
    std::printf("key %u %lld\n", e->nativeScanCode(), MonotonicNs());
    std::fflush(stdout);
  }

 private:
  static void Log(const char* what) {
    std::printf("%s %lld\n", what, MonotonicNs());
    std::fflush(stdout);
  }
  static void Log(const char* what, int button) {
    std::printf("%s %d %lld\n", what, button, MonotonicNs());
    std::fflush(stdout);
  }
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
  std::fflush(stdout);
  Probe probe;
  probe.setWindowTitle(QStringLiteral("wayland probe"));
  probe.setAutoFillBackground(true);
  probe.resize(1280, 800);
  probe.showFullScreen();
  return app.exec();
}
