// The Linux platform's requests to end, each in a child process (a death
// test) against a private Xvfb: a termination signal, Qt's main loop
// quitting (the session manager's end) and exit() on the UI thread (Qt's
// answer to a lost X connection) each run the quit handler on the UI thread,
// and the process then ends with exit code 0.
#include "platform/linux/qt/qt_platform.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Last: Xlib's macros would break the headers above.
#include "qt_suite_display.h"

namespace pulsator::qt {
namespace {

class QtQuitRequest : public x11::QtSuiteDisplay {
 protected:
  // The handler a program would set: it says where it ran. Returning, it
  // leaves the end to the platform.
  static void SetReportingHandler(QtPlatform& platform) {
    std::thread::id ui = std::this_thread::get_id();
    platform.SetQuitHandler([ui] {
      std::fprintf(stderr, "quit handler on the %s thread\n",
                   std::this_thread::get_id() == ui ? "UI" : "wrong");
    });
  }
  // Runs the loop for a while; a request to end never comes back here.
  static void RunLoop() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }

};

TEST_F(QtQuitRequest, EachTerminationSignalRunsTheHandlerOnTheUiThreadThenEnds) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(number);
    EXPECT_EXIT(
        {
          QtPlatform platform;
          SetReportingHandler(platform);
          // From another thread, as a signal from outside may come.
          std::thread([number] { kill(getpid(), number); }).join();
          RunLoop();
          std::exit(3);
        },
        ::testing::ExitedWithCode(0), "quit handler on the UI thread");
  }
}

TEST_F(QtQuitRequest, TheMainLoopQuittingRunsTheHandlerThenEnds) {
  EXPECT_EXIT(
      {
        QtPlatform platform;
        SetReportingHandler(platform);
        QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "quit handler on the UI thread");
}

TEST_F(QtQuitRequest, ExitOnTheUiThreadRunsTheHandlerFirst) {
  EXPECT_EXIT(
      {
        QtPlatform platform;
        SetReportingHandler(platform);
        // What Qt does when its X connection breaks.
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "quit handler on the UI thread");
}

TEST_F(QtQuitRequest, WithoutAHandlerASignalStillEndsTheProcess) {
  EXPECT_EXIT(
      {
        QtPlatform platform;
        raise(SIGTERM);
        RunLoop();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace pulsator::qt
