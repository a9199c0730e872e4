// A renderer of the control model as the contract tests see it: each back
// end's window behind one adapter (Qt: qt_renderer_under_test.cpp, Win32:
// win32_renderer_under_test.cpp), read back through the toolkit and the screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/render_rules.h"

namespace pulsator::contract {

class RendererUnderTest {
 public:
  virtual ~RendererUnderTest() = default;
  // The screen densities the renderer lays a window out for itself.
  virtual std::vector<int> Dpis() const = 0;
  // Shows `form` at `dpi`, in the desktop's high-contrast colours or not.
  virtual void Show(Form& form, int dpi, bool high_contrast) = 0;
  // Lets the window catch up (paint, layout) before it is read; the pixels
  // read after it come from one picture of the window, taken at the first read.
  virtual void Settle() = 0;
  // A desktop colour (render::kSystem...) as this renderer draws it.
  virtual Color Desktop(Color system) = 0;

  // What the native control shows.
  virtual std::string Caption(const Control& control) = 0;  // buttons and check boxes
  virtual std::string Text(const Control& control) = 0;     // text and combo boxes
  virtual bool Enabled(const Control& control) = 0;
  virtual bool Visible(const Control& control) = 0;
  virtual int Value(const Control& control) = 0;  // a check box's state, a slider's place
  virtual std::vector<std::string> Rows(const ComboBox& combo) = 0;
  // Its place in its container's client area, in pixels.
  virtual render::PixelRect Place(const Control& control) = 0;
  // The colour drawn at a point of the form's client area (0x00BBGGRR).
  virtual Color PixelAt(int x, int y) = 0;
  // What assistive technologies read; nothing when they find no object.
  struct Accessible {
    AccessibleRole role = AccessibleRole::None;
    std::string name;
    bool on_screen = false;  // not reported invisible (hidden or covered)
  };
  virtual std::optional<Accessible> AccessibleOf(const Control& control) = 0;
};

// Made by each back end's adapter.
std::unique_ptr<RendererUnderTest> MakeRendererUnderTest();

}  // namespace pulsator::contract
