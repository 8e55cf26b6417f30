/*
 * Displays HTML, keeps the source it was given, and offers copy, preview and print from a
 * right-click popup menu. Printing and preview go through one process-wide wxHtmlEasyPrinting,
 * which getHtmlPrinter creates on first use and releaseHtmlPrinter deletes. A wxModule also
 * releases it when the toolkit exits. Each print or preview first sets the header to the escaped
 * page title and the footer on every page. Only setPage updates pageSource, so a page loaded any
 * other way is not what gets printed.
 */
#include "core/PrintableHtmlWindow.h"

#include <memory>

#include <wx/html/htmprint.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/module.h>
#include <wx/utils.h>

namespace {

// Function-local static: built on the first call, and the same pointer is shared by getHtmlPrinter
// and releaseHtmlPrinter.
std::unique_ptr<wxHtmlEasyPrinting>& printerInstance()
{
    static std::unique_ptr<wxHtmlEasyPrinting> instance;
    return instance;
}

// The header is HTML: a title such as "Q&A <draft>" must print as written.
wxString escapeHtml(const wxString& text)
{
    wxString escaped;
    for (wxUniChar c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// Releases the shared printer at toolkit shutdown should the application not
// have done so already.
class HtmlPrinterModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    // Resetting an already empty pointer does nothing, so this is harmless after the application
    // has released the printer itself.
    void OnExit() override { releaseHtmlPrinter(); }

private:
    wxDECLARE_DYNAMIC_CLASS(HtmlPrinterModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(HtmlPrinterModule, wxModule);

}

wxBEGIN_EVENT_TABLE(PrintableHtmlWindow, wxHtmlWindow)
    EVT_RIGHT_UP(PrintableHtmlWindow::OnContextMenu)
    EVT_MENU(wxID_COPY, PrintableHtmlWindow::OnCopy)
    EVT_MENU(wxID_PRINT, PrintableHtmlWindow::OnPrint)
    EVT_MENU(wxID_PREVIEW, PrintableHtmlWindow::OnPrintPreview)
wxEND_EVENT_TABLE()

PrintableHtmlWindow::PrintableHtmlWindow(wxWindow* parent, wxWindowID id)
    : wxHtmlWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO, "htmlWindow")
{
    // The seven sizes for HTML font sizes 1 to 7. The empty face names keep the default faces.
    const int sizes[7] = {7, 8, 10, 12, 16, 22, 30};
    SetFonts(wxEmptyString, wxEmptyString, sizes);
}

PrintableHtmlWindow::~PrintableHtmlWindow() = default;

void PrintableHtmlWindow::setPage(const wxString& html)
{
    pageSource = html;
    SetPage(html);
}

wxMenu* PrintableHtmlWindow::createContextMenu()
{
    wxMenu* menu = new wxMenu;
    menu->Append(wxID_COPY, _("&Copy"));
    menu->Append(wxID_PREVIEW, _("Print pre&view..."));
    menu->Append(wxID_PRINT, _("&Print..."));
    // Copy is greyed out when the selection yields no text.
    menu->Enable(wxID_COPY, !SelectionToText().empty());
    return menu;
}

void PrintableHtmlWindow::OnContextMenu(wxMouseEvent&)
{
    // PopupMenu returns only after the menu is dismissed and its command has run, so the menu can
    // be deleted when this scope ends.
    std::unique_ptr<wxMenu> menu(createContextMenu());
    PopupMenu(menu.get(), ScreenToClient(wxGetMousePosition()));
}

void PrintableHtmlWindow::OnCopy(wxCommandEvent&)
{
    // Secondary copies to the regular clipboard rather than to the primary selection.
    CopySelection(Secondary);
}

void PrintableHtmlWindow::prepareHtmlPrinter()
{
    wxHtmlEasyPrinting* printer = getHtmlPrinter();
    // The header is HTML, so the title is escaped.
    printer->SetHeader(escapeHtml(GetOpenedPageTitle()), wxPAGE_ALL);
    printer->SetFooter(_("Printed from Quorvane"), wxPAGE_ALL);
}

void PrintableHtmlWindow::OnPrint(wxCommandEvent&)
{
    prepareHtmlPrinter();
    // Prints the kept source rather than the rendered page. The empty base path gives relative
    // references no base location.
    getHtmlPrinter()->PrintText(pageSource, wxEmptyString);
}

void PrintableHtmlWindow::OnPrintPreview(wxCommandEvent&)
{
    prepareHtmlPrinter();
    getHtmlPrinter()->PreviewText(pageSource, wxEmptyString);
}

wxHtmlEasyPrinting* getHtmlPrinter()
{
    std::unique_ptr<wxHtmlEasyPrinting>& printer = printerInstance();
    if (!printer)
        printer = std::make_unique<wxHtmlEasyPrinting>(_("Printing"), nullptr);
    return printer.get();
}

void releaseHtmlPrinter()
{
    printerInstance().reset();
}
