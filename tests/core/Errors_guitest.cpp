/*
 * Opens each error box inside wxTEST_DIALOG, which runs the call and answers the modal message box
 * through RecordBox, so the test can read the box's message, caption, icon style and parent. The
 * fixture shows a frame and makes it the application's top window, which the boxes are expected to
 * take as parent when nothing closer applies. The tests cover how database texts are cut at the
 * engine marker, the icon of each box, and which window databaseErrorBoxParent picks.
 */
#include "core/Errors.h"
#include "ibpp/ibpp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace {

// Filled by RecordBox; shown stays false when no message dialog opened.
struct ShownBox
{
    bool shown = false;
    wxString message;
    wxString caption;
    long style = 0;
    wxWindow* parent = nullptr;
};

// Answers a message box with OK and records what it showed.
class RecordBox : public wxExpectModalBase<wxMessageDialog, RecordBox>
{
public:
    explicit RecordBox(ShownBox* out) : out(out) {}

protected:
    // Called by the wx testing code when the expected wxMessageDialog opens; copies its text,
    // style and parent into out and closes it with OK, so out must outlive the wxTEST_DIALOG call.
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        out->shown = true;
        out->message = dlg->GetMessage();
        out->caption = dlg->GetCaption();
        out->style = dlg->GetMessageDialogStyle();
        out->parent = dlg->GetParent();
        return wxID_OK;
    }

private:
    ShownBox* out;
};

class ErrorBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show(); // a hidden window is never a message box's parent
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
    }
    wxFrame* frame = nullptr;
};

} // namespace

TEST_F(ErrorBoxes, DatabaseExceptionBoxShowsEngineTextAfterTheSentence)
{
    ShownBox box;
    wxTEST_DIALOG(showDatabaseExceptionBox(IBPP::SQLException("Statement::Execute", "violation of PRIMARY key", -803, 0)),
                  RecordBox(&box));
    ASSERT_TRUE(box.shown);
    // The sentence ends in two newlines and the text after "Engine Message :" starts with its own,
    // giving three in a row.
    EXPECT_EQ(box.message, "Unexpected error while performing database operation:\n\n\nviolation of PRIMARY key");
    EXPECT_EQ(box.caption, "Database Error");
    EXPECT_TRUE(box.style & wxICON_ERROR);
    EXPECT_EQ(box.parent, frame);
}

TEST_F(ErrorBoxes, DatabaseExceptionBoxShowsKitTextWithoutMarkerWhole)
{
    ShownBox box;
    wxTEST_DIALOG(showDatabaseExceptionBox(IBPP::LogicException("Statement::Set: index out of range")),
                  RecordBox(&box));
    // A text without the marker is shown whole, with no sentence before it.
    EXPECT_EQ(box.message, "Statement::Set: index out of range");
}

TEST_F(ErrorBoxes, UnexpectedExceptionBoxShowsWhat)
{
    ShownBox box;
    wxTEST_DIALOG(showUnexpectedExceptionBox(TovError(wxString(L"Cannot read \u00e9"))), RecordBox(&box));
    EXPECT_EQ(box.message, wxString(L"Cannot read \u00e9"));
    EXPECT_EQ(box.caption, "Unexpected Error");
    EXPECT_TRUE(box.style & wxICON_ERROR);
    EXPECT_EQ(box.parent, frame);
}

TEST_F(ErrorBoxes, DatabaseErrorBoxKeepsMarkerAndUsesExclamation)
{
    ShownBox box;
    wxTEST_DIALOG(showDatabaseErrorBox(IBPP::SQLException("Statement::Execute", "violation of PRIMARY key", -803, 0)),
                  RecordBox(&box));
    // This box keeps the marker line and drops only what comes before it.
    EXPECT_EQ(box.message, "Engine Message :\nviolation of PRIMARY key");
    EXPECT_EQ(box.caption, "Database error");
    EXPECT_TRUE(box.style & wxICON_EXCLAMATION);
    EXPECT_FALSE(box.style & wxICON_ERROR);
}

TEST_F(ErrorBoxes, DatabaseErrorBoxParentIsTheFocusedDialog)
{
    // A button in the dialog and the dialog itself both give the dialog; a button on the frame
    // gives the frame, and nullptr gives the top window.
    wxDialog* dialog = new wxDialog(frame, wxID_ANY, "dialog");
    wxButton* button = new wxButton(dialog, wxID_ANY, "b");
    EXPECT_EQ(databaseErrorBoxParent(button), dialog);
    EXPECT_EQ(databaseErrorBoxParent(dialog), dialog);
    wxButton* onFrame = new wxButton(frame, wxID_ANY, "f");
    EXPECT_EQ(databaseErrorBoxParent(onFrame), frame);
    EXPECT_EQ(databaseErrorBoxParent(nullptr), frame) << "no focus: the top window";
    // Destroying the dialog takes its button with it; onFrame goes with the frame in TearDown.
    dialog->Destroy();
}

TEST_F(ErrorBoxes, BoxesDoNotThrowOnUndecodableText)
{
    ShownBox box;
    // what() holds bytes that are not UTF-8; the box must still open instead of throwing during
    // the conversion.
    std::runtime_error bad("\xff\xfe broken");
    EXPECT_NO_THROW(wxTEST_DIALOG(showUnexpectedExceptionBox(bad), RecordBox(&box)));
    EXPECT_TRUE(box.shown);
    // Never empty: each byte shows as the character of its number.
    EXPECT_EQ(box.message, wxString(L"\u00FF\u00FE broken"));
}
