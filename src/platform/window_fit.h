#pragma once
// The secondary windows have fixed sizes chosen for the Windows default font.
// Linux fonts are wider, so there a window grows to what its contents ask;
// on Windows the sizes stay as given.
namespace platform {

bool grow_windows_to_fit_contents();

}  // namespace platform
