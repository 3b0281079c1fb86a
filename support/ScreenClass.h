#pragma once
// The screen classes the programs pick their pictures by: skins, language
// files and the installer's background come in one folder per class, named
// after the class's smallest screen.

namespace vel {

// The resolution folder for a screen area (width x height in pixels):
// 2,073,601 or more "1920x1080\", above 1,049,088 "1366x768\", above 518,400
// "960x540\", else empty. A screen of exactly 1920 x 1080 gets "1366x768\".
const wchar_t* ResolutionFolderForArea(long long area);

// The area of the primary screen: SM_CXSCREEN x SM_CYSCREEN.
long long ScreenArea();

}  // namespace vel
