// Fixed texts that name the product.
#pragma once

namespace pulsator {

// The window caption; the running titles are built from it.
inline constexpr const char* kWindowTitle = "Pulsator 1.04";
// The application's own name: caption of its message boxes and the name by
// which a second start finds the running copy. Differs from the caption.
inline constexpr const char* kAppTitle = "Pulsator Autofire";
// The heading shown in the window.
inline constexpr const char* kHeading = "Pulsator Autofire";
// The maker's web address, shown by the update label.
inline constexpr const char* kMakerAddress = "www.pulsator.example";
// Where the update fetches the new program and the updater from.
inline constexpr const char* kProgramUrl = "https://www.pulsator.example/Pulsatron/Pulsatron.exe";
inline constexpr const char* kUpdaterUrl = "https://www.pulsator.example/Update.exe";

}  // namespace pulsator
