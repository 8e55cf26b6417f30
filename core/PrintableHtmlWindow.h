#pragma once
// An HTML view that keeps the source of its page so that the page can be
// printed and previewed as given, with copy, preview and print in a popup menu.
#include <wx/html/htmlwin.h>

class wxHtmlEasyPrinting;
class wxMenu;

class PrintableHtmlWindow : public wxHtmlWindow
{
public:
    PrintableHtmlWindow(wxWindow* parent, wxWindowID id);
    ~PrintableHtmlWindow() override;

    void setPage(const wxString& html);
    const wxString& getPageSource() const { return pageSource; }

    // The popup menu: copy (enabled only with a selection), preview, print.
    wxMenu* createContextMenu();

    void OnContextMenu(wxMouseEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);

private:
    void prepareHtmlPrinter();

    wxString pageSource;

    wxDECLARE_EVENT_TABLE();
};

// The printer shared by the whole process, created on first use, so page
// set-up choices last for the run.
wxHtmlEasyPrinting* getHtmlPrinter();
// Deletes the shared printer; call before the toolkit shuts down.
void releaseHtmlPrinter();
