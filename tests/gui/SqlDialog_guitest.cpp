// The SQL dialog against a real embedded database: it stays open on failure
// and ends with OK only after a statement ran; its editor is set up for SQL.
#include "gui/SqlDialog.h"

#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <wx/stattext.h>
#include <wx/stc/stc.h>

namespace {

// Counts the active transactions (mon$state = 1) of every attachment except t's own, so the
// session's connection counts among them; scalar returns text, which stoi turns into the count.
int othersOpenTransactions(const TempDatabase& t)
{
    return std::stoi(t.scalar("select count(*) from mon$transactions "
                              "where mon$attachment_id <> current_connection and mon$state = 1"));
}

TEST(SqlDialog, FailingThenSucceedingStatementEndsWithOk)
{
    TempDatabase t;
    SessionOn session(t);
    ASSERT_TRUE(session.connected);

    SqlDialog dlg(nullptr, "Run a query");
    EXPECT_EQ(dlg.GetTitle(), "Run a query");
    ShownBox box;
    wxString textAfterFailure;
    bool openAfterFailure = false;
    int openTransactions = -1;
    // The first step runs a misspelt statement and records the dialog's state before going on. The
    // second step runs the corrected statement, whose success is expected to end the dialog with
    // the code returned in rc.
    const int rc = showModalWithSteps(
        dlg, {[&] {
                  dlg.setSql("create tabel T (A integer)");
                  // The server rejects "tabel", and RecordBoxes answers the error box and records
                  // its count and caption in box.
                  wxTEST_DIALOG(clickButton(dlg.executeButton), RecordBoxes(&box));
                  openAfterFailure = dlg.IsModal();
                  textAfterFailure = dlg.editor->GetText();
                  // Read while the dialog is still up, so a transaction the failed statement left
                  // open would show here as 1 instead of 0.
                  openTransactions = othersOpenTransactions(t);
              },
              [&] {
                  dlg.setSql("create table T (A integer)");
                  clickButton(dlg.executeButton);
              }});
    EXPECT_EQ(box.count, 1) << "the failure is shown once";
    EXPECT_EQ(box.caption, "Database error");
    EXPECT_TRUE(openAfterFailure) << "a failed statement must keep the dialog open";
    EXPECT_EQ(textAfterFailure, "create tabel T (A integer)") << "the text is kept to correct";
    EXPECT_EQ(openTransactions, 0) << "a failed statement left its transaction open";
    EXPECT_EQ(rc, wxID_OK) << "success must end the dialog with OK";
    // t.scalar reads on t's own connection, so T shows there only once the session's statement was
    // committed.
    EXPECT_EQ(t.scalar("select count(*) from rdb$relations where rdb$relation_name = 'T'"), "1")
        << "the statement was committed";
}

TEST(SqlDialog, EmptyEditorShowsTheErrorAndCancelAfterwardsReturnsCancel)
{
    TempDatabase t;
    SessionOn session(t);
    ASSERT_TRUE(session.connected);

    SqlDialog dlg(nullptr, "Run a quick query");
    ShownBox box;
    bool openAfterFailure = false;
    // No setSql here, so the editor is empty when Execute is pressed; the expected single box
    // shows that the empty text was still sent and failed.
    const int rc = showModalWithSteps(dlg, {[&] {
                                                wxTEST_DIALOG(clickButton(dlg.executeButton),
                                                              RecordBoxes(&box));
                                                openAfterFailure = dlg.IsModal();
                                            },
                                            [&] { clickButton(dlg.cancelButton); }});
    EXPECT_EQ(box.count, 1) << "an empty statement still goes to the server and fails";
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(rc, wxID_CANCEL);
}

TEST(SqlDialog, EditorColoursKeywordsInAnyCase)
{
    SqlDialog dlg(nullptr, "Run a query");
    wxStyledTextCtrl* ed = dlg.editor;
    EXPECT_EQ(ed->GetLexer(), wxSTC_LEX_SQL);
    dlg.setSql("SeLeCt \"RDB$X\" from T");
    // Styles the whole text at once (end -1), so GetStyleAt reads the final styles without waiting
    // for the editor to paint.
    ed->Colourise(0, -1);
    EXPECT_EQ(ed->GetStyleAt(0), wxSTC_SQL_WORD) << "mixed-case SELECT is a keyword";
    // Offsets in the text: SeLeCt spans 0–5, the quoted name 7–13, from 15–18 and T sits at 20, so
    // 16 falls inside from.
    EXPECT_EQ(ed->GetStyleAt(16), wxSTC_SQL_WORD) << "from is a keyword";
    EXPECT_EQ(ed->GetStyleAt(20), wxSTC_SQL_IDENTIFIER) << "T is no keyword";
    EXPECT_TRUE(ed->StyleGetBold(wxSTC_SQL_WORD));
    EXPECT_EQ(ed->StyleGetForeground(wxSTC_SQL_WORD), wxColour(0, 0, 127));
    EXPECT_EQ(ed->StyleGetForeground(wxSTC_SQL_DEFAULT), wxColour(128, 0, 0));
    EXPECT_TRUE(ed->StyleGetItalic(wxSTC_SQL_COMMENT));
    EXPECT_TRUE(ed->StyleGetItalic(wxSTC_SQL_COMMENTLINE));
    EXPECT_TRUE(ed->StyleGetBold(wxSTC_SQL_OPERATOR));
    std::string wordChars = ed->GetWordChars().ToStdString();
    std::string expected = sqlEditorWordChars;
    // Both strings are sorted so that only the set of word characters is compared, not their
    // order.
    std::sort(wordChars.begin(), wordChars.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(wordChars, expected) << "quote and $ must be word characters";
    EXPECT_EQ(ed->GetMarginWidth(0), 0);
    EXPECT_EQ(ed->GetMarginWidth(1), 0);
}

TEST(SqlDialog, TabIndentsWithBlanksToTheNextFourColumns)
{
    SqlDialog dlg(nullptr, "Run a query");
    wxStyledTextCtrl* ed = dlg.editor;
    dlg.setSql("ab");
    ed->GotoPos(2);
    // From column 2 the tab pads with two blanks to column 4. The second tab, from column 4, adds
    // four more to reach column 8.
    ed->CmdKeyExecute(wxSTC_CMD_TAB);
    EXPECT_EQ(ed->GetText(), "ab  ");
    ed->CmdKeyExecute(wxSTC_CMD_TAB);
    EXPECT_EQ(ed->GetText(), "ab      ") << "no tab character, next multiple of four";
    EXPECT_TRUE(ed->GetTabIndents());
    EXPECT_TRUE(ed->GetBackSpaceUnIndents());
    EXPECT_EQ(ed->GetIndent(), 4);
}

TEST(SqlDialog, LayoutFitsAndEditorGetsTheKeys)
{
    SqlDialog dlg(nullptr, "Run a query");
    EXPECT_FALSE(dlg.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dlg.editor->HasFlag(wxWANTS_CHARS)) << "Tab must reach the editor";
    EXPECT_GE(dlg.editor->GetSize().x, 350);
    EXPECT_GE(dlg.editor->GetSize().y, 250);
    EXPECT_EQ(dlg.cancelButton->GetId(), wxID_CANCEL);
    EXPECT_EQ(dlg.label->GetLabel(), "SQL Statement (DDL or DML)");
    // The label's x is the reference for the left edge, so a larger x for Execute puts the buttons
    // to its right.
    EXPECT_GT(dlg.executeButton->GetPosition().x, dlg.label->GetPosition().x)
        << "the buttons sit at the right";
}

} // namespace
