#pragma once
// The text field for a file name: the user types a path or drops one file
// from the file manager onto it.
#include <wx/dnd.h>
#include <wx/textctrl.h>

class FileTextControl : public wxTextCtrl
{
public:
    // The window name is the wizard's settings key ("input_file", ...).
    FileTextControl(wxWindow* parent, const wxString& value, long style, const wxString& name);
};

// The field's drop target. A drop is taken only when it is one file on an
// editable field, and then always as a copy: the file manager must never
// treat a drop we ignored, or any drop, as a move and delete the file.
class DnDFilename : public wxFileDropTarget
{
public:
    explicit DnDFilename(FileTextControl* owner);

    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& fileNames) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    // What the source is told: copy when taken, nothing otherwise.
    static wxDragResult resultOfDrop(bool taken) { return taken ? wxDragCopy : wxDragNone; }

private:
    FileTextControl* owner;
};
