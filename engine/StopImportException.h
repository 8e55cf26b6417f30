#pragma once
// Ends an import or compare run. Deliberately no std::exception: the
// per-record handlers and the main-loop runner catch those, and must let
// this one through to the run driver.

#include <wx/string.h>

class StopImportException
{
public:
    // An empty message ends the run without a box (Cancel, Stop).
    explicit StopImportException(const wxString& message = wxString()) : message(message) {}
    // A message for a box of its own caption instead of the run's
    // "Import stopped" (an input file that no longer opens: "Error").
    StopImportException(const wxString& message, const wxString& caption)
        : message(message), caption(caption)
    {
    }

    wxString message;
    wxString caption;
};
