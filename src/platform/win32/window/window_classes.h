// Names of the window classes of the Windows build.
#pragma once

namespace pulsator::win32 {

// Top-level windows of forms.
inline constexpr wchar_t kFormClass[] = L"PulsatorForm";
inline constexpr wchar_t kFrameClass[] = L"PulsatorFrame";
inline constexpr wchar_t kPictureClass[] = L"PulsatorPicture";
// The hidden application window, titled with the application name.
inline constexpr wchar_t kAppClass[] = L"PulsatorApp";
// The message-only window of the hot keys and the backup timer.
inline constexpr wchar_t kMessageClass[] = L"PulsatorMessages";

}  // namespace pulsator::win32
