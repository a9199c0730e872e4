// A test suite's own Xvfb, named in $DISPLAY, with a QCoreApplication: for
// tests of the Qt back end. Brings in Xlib (private_display.h): include it last.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "private_display.h"

namespace pulsator::x11 {

class QtSuiteDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new PrivateDisplay;
    if (display_->Name().empty()) return;
    // The platform connects to the display the desktop names.
    setenv("DISPLAY", display_->Name().c_str(), 1);
    static int argc = 1;
    static char name[] = "pulsator_x11_test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(display_->Running()) << display_->Problem();
  }

  static inline PrivateDisplay* display_ = nullptr;
};

}  // namespace pulsator::x11
