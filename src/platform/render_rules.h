// The rules every renderer of the control model keeps, decided here once so
// that the Linux and the Windows window show a form the same way; each
// renderer only draws what these say.
//
// - Colours: a control shows its design colours; when the desktop asks for
//   high contrast, the desktop's colours replace them, in the pairs the
//   desktop keeps readable (button text on button face for the form, its
//   frames, labels, check boxes and buttons; window text on the window colour
//   for text and combo boxes), except a text colour the program gives a
//   meaning (a hot key running, stopped or switched off) that still reads at
//   3:1 on the desktop's background: it stays, so the state is seen at a
//   glance in every scheme. A greyed control shows the desktop's grey text.
//   A control is greyed when it, or a container of it, is disabled; but a
//   signal colour stays when only a container is locked (a channel's
//   section while a channel runs), so the running green and the stopped red
//   are seen exactly while they matter.
// - Stacking: a label has no window of its own; it is painted by its
//   container beneath every windowed sibling. Among windowed siblings and
//   among labels, a control defined earlier lies on top of a later one.
// - Seen: a control lies on screen where it is shown, inside its containers
//   and the window, and no opaque sibling stacked above it (or above one of
//   its containers) covers all of that part. Assistive technologies hear of
//   what is seen only: a label covered by a section is not read out.
// - Lists: rows are only ever appended or all cleared at once, so a renderer
//   adds the new rows at the end and rebuilds only after a clear.
// - Scaling: positions in twips (1/1440 inch) become pixels at the screen's
//   dots per inch, each edge rounded on its own, so that neighbours that
//   touch in the design touch on the screen.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/controls.h"

namespace pulsator::render {

// The desktop's colours as the design names them (top bit set).
inline constexpr Color kSystemWindow = 0x80000005;
inline constexpr Color kSystemWindowText = 0x80000008;
inline constexpr Color kSystemButtonFace = kButtonFace;
inline constexpr Color kSystemGrayText = 0x80000011;
inline constexpr Color kSystemButtonText = 0x80000012;

inline bool IsSystemColor(Color color) { return (color & 0x80000000u) != 0; }

// The WCAG contrast ratio of two plain colours (0x00BBGGRR), 1 to 21.
double ContrastRatio(Color a, Color b);

// What the desktop asks for and how it names its colours.
struct Look {
  bool high_contrast = false;
  // A desktop colour (kSystem...) as the renderer draws it, 0x00BBGGRR.
  std::function<Color(Color system)> resolve;
  // The text colours that carry meaning and stay in high contrast where they read.
  std::vector<Color> signal_colors;
};

// A control's text and background on screen, both plain colours.
struct ScreenColors {
  Color text = 0;
  Color back = 0;
};

// Whether `control` is drawn as unusable: disabled itself, or inside a
// disabled container unless its text colour is one of `signal_colors`.
bool GreyedOnScreen(const Control& control, const std::vector<Color>& signal_colors);

// `greyed`: the control is drawn as unusable (its text in the desktop's grey).
ScreenColors ColorsOnScreen(const Control& control, bool greyed, const Look& look);

// The controls in `container` (timers aside) from the top of the stack to
// its bottom: windowed ones first, then the labels painted beneath them.
std::vector<Control*> StackedTopToBottom(const Form& form, const Control& container);

// Whether a control is painted by its container rather than a window of its own.
inline bool IsWindowless(ControlKind kind) { return kind == ControlKind::Label; }

// Whether any part of `control` can be seen (see "Seen" above). The form
// itself is always seen.
bool SeenOnScreen(const Form& form, const Control& control);

// How a shown list catches up with the model's rows.
struct ListSync {
  bool clear = false;       // empty the shown list first
  std::size_t first = 0;    // then add the model's rows first .. end-1
  std::size_t end = 0;
};
ListSync SyncRows(std::size_t shown_rows, std::size_t model_rows);

struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};
// Twips to pixels at `dpi`, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);
int PixelsToTwips(int pixels, int dpi);
// Pixels at 96 dpi to pixels at `dpi`, rounded.
int ScaledPixels(int pixels, int dpi);
// A control's place in its container's client area at `dpi`.
PixelRect PlaceOnScreen(const Control& control, int dpi);

}  // namespace pulsator::render
