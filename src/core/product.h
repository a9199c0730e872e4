// Fixed texts that name the product.
#pragma once

namespace pulsator {

// The window caption, "Pulsator " and the version; the running titles are
// built from it. Defined with the build's release identity
// (src/release/release_identity.cpp.in).
extern const char* const kWindowTitle;
// The application's own name: caption of its message boxes and the name by
// which a second start finds the running copy. Differs from the caption.
inline constexpr const char* kAppTitle = "Pulsator Autofire";
// The heading shown in the window.
inline constexpr const char* kHeading = "Pulsator Autofire";
// The maker's web address, shown by the update label, and the page it
// opens where the program is updated by the system's package manager.
inline constexpr const char* kMakerAddress = "www.pulsator.example";
inline constexpr const char* kMakerPage = "https://www.pulsator.example/";

}  // namespace pulsator
