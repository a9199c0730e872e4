// Names of the window classes of the Windows build.
#pragma once

namespace pulsator::win32 {

// Top-level windows of forms; a second start looks for the running copy's window by it.
inline constexpr wchar_t kFormClass[] = L"PulsatorForm";
inline constexpr wchar_t kFrameClass[] = L"PulsatorFrame";
inline constexpr wchar_t kPictureClass[] = L"PulsatorPicture";
// The hidden application window, titled with the application title.
inline constexpr wchar_t kAppClass[] = L"PulsatorApp";

}  // namespace pulsator::win32
