/*
 * GUI tests of PrintableHtmlWindow in a shown frame. The window must keep the source last passed
 * to setPage. Its context menu offers Copy, Print preview and Print, with Copy enabled only when
 * text is selected. Preview must go through the single wxHtmlEasyPrinting returned by
 * getHtmlPrinter. TearDown destroys any other top-level windows, such as a preview frame, then the
 * test frame, and finally releases the shared printer.
 */
#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/html/htmprint.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <memory>

#include "core/PrintableHtmlWindow.h"

namespace {

const char* const page =
    "<html><head><title>User manual</title></head>"
    "<body><h1>Loading</h1><p>Hello world</p></body></html>";

struct HtmlView : ::testing::Test
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(500, 400));
    PrintableHtmlWindow* view = new PrintableHtmlWindow(frame, wxID_ANY);

    void SetUp() override
    {
        frame->Show();
        // The view fills the frame's client area once the frame is shown.
        view->SetSize(frame->GetClientSize());
    }
    void TearDown() override
    {
        // Windows opened during a test, such as the preview frame, are destroyed before the test
        // frame so that none survive into the next test.
        for (wxWindow* window : wxTopLevelWindows)
            if (window != frame)
                window->Destroy();
        frame->Destroy();
        releaseHtmlPrinter();
    }
};

}

TEST_F(HtmlView, KeepsTheSourceItWasGiven)
{
    EXPECT_EQ(view->GetName(), "htmlWindow");
    // Before any setPage the kept source is empty.
    EXPECT_TRUE(view->getPageSource().empty());
    view->setPage(page);
    EXPECT_EQ(view->getPageSource(), page);
    // The opened title is read from the page's title element.
    EXPECT_EQ(view->GetOpenedPageTitle(), "User manual");
    view->setPage("<p>second</p>");
    EXPECT_EQ(view->getPageSource(), "<p>second</p>");
}

TEST_F(HtmlView, CopyIsOfferedOnlyForASelectionAndCopiesIt)
{
    view->setPage(page);
    std::unique_ptr<wxMenu> menu(view->createContextMenu());
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), wxID_COPY);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "&Copy");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), wxID_PREVIEW);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabel(), "Print pre&view...");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), wxID_PRINT);
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabel(), "&Print...");
    // With nothing selected, Copy is present but disabled, while preview and print are always
    // enabled.
    EXPECT_FALSE(menu->IsEnabled(wxID_COPY)) << "nothing selected";
    EXPECT_TRUE(menu->IsEnabled(wxID_PREVIEW));
    EXPECT_TRUE(menu->IsEnabled(wxID_PRINT));

    view->SelectAll();
    // A new menu is built after SelectAll to see the enabled state for the selection.
    menu.reset(view->createContextMenu());
    EXPECT_TRUE(menu->IsEnabled(wxID_COPY));

    // A wxID_COPY menu event sent to the view puts the selected text on the clipboard, heading and
    // paragraph alike.
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    view->ProcessWindowEvent(copy);
    wxString copied;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    copied = data.GetText();
    wxTheClipboard->Close();
    EXPECT_TRUE(copied.Contains("Hello world")) << copied;
    EXPECT_TRUE(copied.Contains("Loading")) << copied;
}

TEST_F(HtmlView, PreviewShowsTheKeptSourceThroughTheSharedPrinter)
{
    view->setPage(page);
    wxHtmlEasyPrinting* printer = getHtmlPrinter();
    // Repeated calls return the same printer object.
    EXPECT_EQ(getHtmlPrinter(), printer);
    EXPECT_EQ(printer->GetName(), "Printing");

    wxCommandEvent preview(wxEVT_MENU, wxID_PREVIEW);
    view->ProcessWindowEvent(preview);
    wxPreviewFrame* previewFrame = nullptr;
    // The preview opens as a top-level wxPreviewFrame, found by scanning every top-level window.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<wxPreviewFrame*>(window))
            previewFrame = found;
    ASSERT_NE(previewFrame, nullptr) << "a preview window opens";
    EXPECT_TRUE(previewFrame->GetTitle().StartsWith("Printing")) << "titled after the shared printer";
    EXPECT_EQ(getHtmlPrinter(), printer) << "the same printer after a preview";
}
