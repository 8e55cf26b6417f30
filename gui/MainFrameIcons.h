#pragma once
// The built-in pictures of the main window's menus, tools and title bar.
#include <wx/bitmap.h>
#include <wx/icon.h>

// The 16 x 16 picture of a command of the main window; a null bitmap for an
// identifier that has none.
wxBitmap getCommandBitmap(int commandId);
// The 32 x 32 window icon: two cubes, a blue and a red one.
wxIcon getAppIcon();
