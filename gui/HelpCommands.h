#pragma once
// The "&Help" menu: the user-manual window and the about box.
//
// The manual is one ISO-8859-1 page whose pictures are referred to by bare
// file names; the pictures go into the toolkit's memory file system once per
// process and the page's src attributes are pointed there.
#include <wx/string.h>

#include <cstddef>

class wxAboutDialogInfo;
class wxFrame;

// Name, version and description of the about box.
void fillAboutInfo(wxAboutDialogInfo& info);

// The stored page as text (each byte the character of the same code), with
// every src="name" turned into src="memory:name".
wxString buildManualPage(const char* bytes, size_t length);
// The page as the program carries it.
wxString getManualPage();

// Registers the memory file-system handler and the manual's pictures on the
// first call of the process; later calls do nothing. True when this call did
// the registering.
bool registerManualImages();

// Opens a new, independent manual window over `parent` and answers it.
wxFrame* openManualWindow(wxFrame* parent);
