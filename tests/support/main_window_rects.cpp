// Prints where each control of the main window lies, from the design table,
// so that the end-to-end tests click a control by its role name instead of by
// pixel offsets of their own:
//
//   main_window_rects [OUTPUT.json]
//
//   {"dpi": 96, "client": {"width": W, "height": H},
//    "controls": {"save_button": {"x": .., "y": .., "width": .., "height": ..,
//                                 "kind": "CommandButton", "container": "main_window"}, ...}}
//
// Pixels at 96 dpi (15 twips a pixel), each rectangle relative to the main
// window's client area; every edge is rounded as the Windows back end places
// it (to the nearest pixel within its container).
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "window/main_window_design.h"

namespace {

using pulsator::Control;
using pulsator::ControlKind;

constexpr int kDpi = 96;

// Twips to pixels, rounded half away from zero (as MulDiv does).
int Pixels(int twips) {
  long long scaled = static_cast<long long>(twips) * kDpi;
  return static_cast<int>((scaled + (scaled < 0 ? -720 : 720)) / 1440);
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Form: return "Form";
    case ControlKind::CommandButton: return "CommandButton";
    case ControlKind::CheckBox: return "CheckBox";
    case ControlKind::ComboBox: return "ComboBox";
    case ControlKind::TextBox: return "TextBox";
    case ControlKind::Label: return "Label";
    case ControlKind::Frame: return "Frame";
    case ControlKind::HScrollBar: return "HScrollBar";
    case ControlKind::PictureBox: return "PictureBox";
  }
  return "Unknown";
}

struct Rect {
  int x, y, width, height;
};

// The control's rectangle in its container's pixels.
Rect Local(const Control& c) {
  int left = Pixels(c.Left()), top = Pixels(c.Top());
  return {left, top, Pixels(c.Left() + c.Width()) - left, Pixels(c.Top() + c.Height()) - top};
}

// The control's rectangle in the window's client area.
Rect InClientArea(const Control& c, const Control& form) {
  Rect r = Local(c);
  for (const Control* up = c.Container(); up && up != &form; up = up->Container()) {
    Rect outer = Local(*up);
    r.x += outer.x;
    r.y += outer.y;
  }
  return r;
}

void Write(std::ostream& out) {
  std::unique_ptr<pulsator::Form> form = pulsator::BuildMainWindow();
  out << "{\"dpi\": " << kDpi << ", \"client\": {\"width\": " << Pixels(form->Width())
      << ", \"height\": " << Pixels(form->Height()) << "},\n \"controls\": {";
  const char* separator = "\n";
  for (const auto& control : form->Controls()) {
    Rect r = InClientArea(*control, *form);
    // Role names are plain identifiers with dots: nothing to escape.
    out << separator << "  \"" << control->Name() << "\": {\"x\": " << r.x << ", \"y\": " << r.y
        << ", \"width\": " << r.width << ", \"height\": " << r.height << ", \"kind\": \""
        << KindName(control->Kind()) << "\", \"container\": \"" << control->Container()->Name()
        << "\"}";
    separator = ",\n";
  }
  out << "}}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: main_window_rects [OUTPUT.json]\n";
    return 2;
  }
  if (argc == 1) {
    Write(std::cout);
    return std::cout ? 0 : 1;
  }
  std::ofstream out(argv[1], std::ios::trunc);
  Write(out);
  out.close();
  if (!out) {
    std::cerr << "main_window_rects: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
