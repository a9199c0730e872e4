// The model's accessible roles and names on the desktop's accessibility bus
// (AT-SPI, through Qt). Qt's own widgets report their role themselves; the
// controls the toolkit paints (labels, frames, pictures) are plain widgets to
// Qt, so they get their role and their click from the model here.
#pragma once

#include <QWidget>
#include "platform/controls.h"

namespace pulsator::qt {

// Gives `widget` the model's name and description (for every widget; call it
// again when a caption changes, as names follow captions).
void ShowAccessibleText(const Control& control, QWidget& widget);

// Whether readers hear of a painted control: shown and not covered
// (render::SeenOnScreen); and the event that tells them it came or went
// while its widget stayed shown.
bool SeenByReaders(const Control& control);
void AnnounceSeen(QWidget& widget, bool seen);

// Installs (once per process; later calls do nothing) the interface factory
// for the painted controls of every window.
void InstallAccessibleFactory();

}  // namespace pulsator::qt
