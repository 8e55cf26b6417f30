/*
 * Implements a text field that accepts one dropped file and replaces its text with that file's
 * path, refusing every other drop.
 */
#include "wizard/FileTextControl.h"

FileTextControl::FileTextControl(wxWindow* parent, const wxString& value, long style,
                                 const wxString& name)
    : wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, style,
                 wxDefaultValidator, name)
{
    // The window takes ownership of the drop target, which keeps a pointer back to this field.
    SetDropTarget(new DnDFilename(this));
}

DnDFilename::DnDFilename(FileTextControl* owner) : owner(owner)
{
    SetDefaultAction(wxDragCopy);
}

bool DnDFilename::OnDropFiles(wxCoord, wxCoord, const wxArrayString& fileNames)
{
    // None or several files, or a read-only field, are refused and the text is left as it was.
    if (fileNames.size() != 1 || !owner->IsEditable())
        return false;
    owner->SetValue(fileNames[0]);
    return true;
}

wxDragResult DnDFilename::OnDragOver(wxCoord, wxCoord, wxDragResult)
{
    // While dragging, a read-only field shows that no drop is possible.
    return owner->IsEditable() ? wxDragCopy : wxDragNone;
}

wxDragResult DnDFilename::OnData(wxCoord x, wxCoord y, wxDragResult)
{
    if (!GetData())
        return wxDragNone;
    const wxFileDataObject* data = static_cast<const wxFileDataObject*>(GetDataObject());
    // A failed GetData, a missing data object or a refused drop all report wxDragNone.
    return resultOfDrop(data && OnDropFiles(x, y, data->GetFilenames()));
}
