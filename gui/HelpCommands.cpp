// The "&Help" menu: the user-manual window and the about box.
#include "gui/HelpCommands.h"

#include "core/PrintableHtmlWindow.h"
#include "gui/MainFrame.h"
#include "gui/ManualFiles.h"

#include <wx/aboutdlg.h>
#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/fs_mem.h>
#include <wx/intl.h>
#include <wx/utils.h>

namespace {
// Cleared at the first showing: the pictures then stay registered until the
// program ends, and later windows reuse them.
bool manualImagesPending = true;

bool endsWith(const char* text, const char* tail)
{
    return wxString(text).EndsWith(tail);
}
}

void fillAboutInfo(wxAboutDialogInfo& info)
{
    info.SetName("Quorvane");
    info.SetVersion(wxString::Format("%d.%d.%d", 1, 0, 3));
    info.SetDescription(_("Load data from XML, CSV and flat files into Firebird databases"));
}

wxString buildManualPage(const char* bytes, size_t length)
{
    wxString page;
    page.reserve(length);
    // Through wchar_t: a char would go through the locale's converter.
    for (size_t i = 0; i < length; ++i)
        page += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    page.Replace("src=\"", "src=\"memory:", true);
    return page;
}

wxString getManualPage()
{
    for (size_t i = 0; i < manualFileCount; ++i)
        if (endsWith(manualFiles[i].name, ".html"))
            return buildManualPage(reinterpret_cast<const char*>(manualFiles[i].data),
                                   manualFiles[i].size);
    return wxString();
}

bool registerManualImages()
{
    if (!manualImagesPending)
        return false;
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    for (size_t i = 0; i < manualFileCount; ++i)
        if (endsWith(manualFiles[i].name, ".png"))
            wxMemoryFSHandler::AddFile(manualFiles[i].name, manualFiles[i].data, manualFiles[i].size);
    manualImagesPending = false;
    return true;
}

wxFrame* openManualWindow(wxFrame* parent)
{
    wxBusyCursor busy;
    registerManualImages();
    wxFrame* frame = new wxFrame(parent, wxID_ANY, _("Manual"), wxDefaultPosition, wxSize(700, 570),
                                 wxDEFAULT_FRAME_STYLE, "frame");
    PrintableHtmlWindow* view = new PrintableHtmlWindow(frame, wxID_ANY);
    view->setPage(getManualPage());
    // Set after the page, so the page's own title never replaces "Manual";
    // every link stays within the page.
    view->SetRelatedFrame(frame, "%s");
    if (parent)
        frame->SetIcon(parent->GetIcon());
    frame->CentreOnParent(wxBOTH);
    frame->Show();
    view->SetFocus();
    return frame;
}

void MainFrame::OnManual(wxCommandEvent&)
{
    openManualWindow(this);
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    fillAboutInfo(info);
    wxAboutBox(info, this);
}
