/*
 * Runs analyseRecordInput over small delimited and fixed-width inputs and checks what it leaves
 * behind: a root item, one table child and one child per column, each carrying NodeData
 * statistics, plus the progress dialog's calls and every modal box shown. Each test builds a
 * reader, takes an InputAnalysisTarget from the fixture and runs the analysis inside
 * EXPECT_NO_DIALOG or wxTEST_DIALOG, so any box that is not scripted fails the test. Afterwards
 * the test inspects the fixture's tree, longest and progress members. The inconsistent-lines
 * suppression set by a ticked box carries over to later analyses until
 * resetInconsistentLinesWarning is called.
 */
#include "InputTestSupport.h"

#include "core/RecordParsers.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <memory>
#include <set>

namespace {

class RecordAnalysisTest : public InputTreeTest
{
protected:
    // Reads a corpus file as UTF-8 with a comma delimiter, a double-quote qualifier and an empty
    // separator (automatic line ends). The path from dataFile also serves as the analysed file's
    // name, and the result is the analysis's success flag.
    bool analyseCsv(const char* name, bool namesLine)
    {
        CSV reader(dataFile(name), "UTF-8", ",", "\"", "");
        InputAnalysisTarget t = target();
        return analyseRecordInput(reader, dataFile(name), namesLine, t);
    }
    // The table is the root's first child; this assumes the analysis built a root and at least one
    // child below it.
    wxTreeItemId table() { return children(tree->GetRootItem()).at(0); }
    // Column names are the texts of the table's children, in file order.
    std::vector<std::string> columnNames() { return childNames(table()); }
};

TEST_F(RecordAnalysisTest, HeadingsAreStrippedAndDuplicatesNumbered)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseCsv("headings.csv", true));
    ASSERT_TRUE(ok);
    // A blank heading takes its position's number; a later heading equal to
    // that made-up name must not give two columns one name.
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"id", "name", "id #2", "id #3", "Column5", "Column5 #2"}));
    // longest is written only by a successful analysis; the failure and cancel tests expect it to
    // keep -1.
    EXPECT_EQ(longest, 10);
}

// The file's headings already include one spelled Column3, so the column added for the longer row
// cannot take that position name and gets the " #2" suffix instead.
TEST_F(RecordAnalysisTest, ColumnAddedForLongerRowDoesNotTakeAHeadingsName)
{
    std::vector<wxString> texts;
    bool ok = false;
    // One inconsistent-lines box is expected, answered without ticking the suppress box (the false
    // argument).
    wxTEST_DIALOG(ok = analyseCsv("added-collides.csv", true), ExpectInconsistentLines(&texts, false));
    ASSERT_TRUE(ok);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"a", "Column3", "Column3 #2"}));
}

// Without a name line the columns take position names, the first record counts as data (3
// records), and its values become the first samples, so the second column's first sample is "x".
TEST_F(RecordAnalysisTest, WithoutNameLineFirstRecordIsNumberedAndCountedAsData)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseCsv("no-names.csv", false));
    ASSERT_TRUE(ok);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"Column1", "Column2"}));
    EXPECT_EQ(node(table())->records, 3);
    EXPECT_EQ(node(children(table())[1])->getSamples()[0], "x");
}

TEST_F(RecordAnalysisTest, ByteOrderMarkIsNoPartOfTheFirstHeading)
{
    // The reader opens the file by its full path, while the name passed to the analysis is the
    // bare file name; only the headings are checked here.
    CSV reader(wxString(QV_TEST_DATA_DIR) + "/records/bom-utf8.csv", "UTF-8", ",", "\"", "");
    InputAnalysisTarget t = target();
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseRecordInput(reader, "bom-utf8.csv", true, t));
    ASSERT_TRUE(ok);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"id", "name"}));
}

TEST_F(RecordAnalysisTest, ResultTreeStatisticsAndProgress)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseCsv("customers.csv", true));
    ASSERT_TRUE(ok);

    const wxTreeItemId root = tree->GetRootItem();
    // The root is a plain label with no NodeData; only the table and column items carry data.
    EXPECT_EQ(tree->GetItemText(root), "CSV import");
    EXPECT_EQ(tree->GetItemData(root), nullptr);
    ASSERT_EQ(children(root).size(), 1u);
    EXPECT_EQ(tree->GetItemText(table()), "customers");
    NodeData* tableNode = node(table());
    ASSERT_NE(tableNode, nullptr);
    EXPECT_EQ(tableNode->name, "customers");
    EXPECT_EQ(tableNode->records, 10);   // one per data record, not the name line

    const auto cols = children(table());
    ASSERT_EQ(cols.size(), 4u);
    NodeData* id = node(cols[0]);
    NodeData* amount = node(cols[2]);
    NodeData* code = node(cols[3]);
    EXPECT_EQ(id->getTypeText(true), "integer");
    // Column statistics are read relative to the table node, since the null share is taken against
    // the table's record count.
    EXPECT_EQ(id->getNullPercentage(tableNode), 0.0);
    EXPECT_EQ(amount->getTypeText(true), "decimal(18,2)");
    EXPECT_DOUBLE_EQ(amount->getNullPercentage(tableNode), 20.0);   // 2 blanks of 10
    EXPECT_EQ(code->records, 10);
    EXPECT_EQ(code->nulls, 2);
    // Column nodes start from the project's field defaults.
    EXPECT_TRUE(id->trim);
    EXPECT_EQ(id->dateFormat, "%Y-%m-%d");
    EXPECT_EQ(longest, 6);

    ASSERT_EQ(progress.opened.size(), 1u);
    EXPECT_EQ(progress.opened[0].title, "Loading and Analyzing input file");
    EXPECT_EQ(progress.opened[0].message, "Loading data from customers.csv");
    // The expected maximum is the value this file yields; the last check point reaches it exactly,
    // so the bar ends full.
    EXPECT_EQ(progress.opened[0].maximum, 125);
    ASSERT_EQ(progress.opened[0].values.size(), 10u);   // a check point per record
    EXPECT_EQ(progress.opened[0].values.back(), 125);
}

// Each mismatch against the widest row so far gets its own box while the suppress box stays
// unticked. Row 2 widens the table from 3 to 4 values, so rows 4 and 5 are then compared against
// 4, not 3.
TEST_F(RecordAnalysisTest, InconsistentLinesWarnEachTimeUntilTicked)
{
    std::vector<wxString> texts;
    bool ok = false;
    wxTEST_DIALOG(ok = analyseCsv("inconsistent.csv", true),
                  ExpectInconsistentLines(&texts, false), ExpectInconsistentLines(&texts, false),
                  ExpectInconsistentLines(&texts, false));
    ASSERT_TRUE(ok);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].Find("Inconsistent lines"), wxNOT_FOUND) << texts[0];
    EXPECT_NE(texts[0].Find("Row 2 contains 4 values, while previous rows had 3 values."), wxNOT_FOUND) << texts[0];
    EXPECT_NE(texts[1].Find("Row 4 contains 2 values, while previous rows had 4 values."), wxNOT_FOUND) << texts[1];
    EXPECT_NE(texts[2].Find("Row 5 contains 1 values, while previous rows had 4 values."), wxNOT_FOUND) << texts[2];
    // Answering with the box unticked must leave the suppression flag off.
    EXPECT_FALSE(isInconsistentLinesWarningSuppressed());

    // The fourth column comes only from the wider rows, so it takes its position name.
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"a", "b", "c", "Column4"}));
    NodeData* tableNode = node(table());
    NodeData* column4 = node(children(table())[3]);
    // Only 2 rows carry a fourth value; the test name's 60 percent null share is measured against
    // the table's records, not this count.
    EXPECT_EQ(column4->records, 2);
    // Short rows count as NULL in the columns they lack.
    EXPECT_DOUBLE_EQ(column4->getNullPercentage(tableNode), 60.0);
}

// A ticked box turns the warning off for every later analysis, not just the rest of this file,
// until resetInconsistentLinesWarning is called.
TEST_F(RecordAnalysisTest, TickedWarningStaysOffForLaterFilesUntilReset)
{
    std::vector<wxString> texts;
    bool ok = false;
    wxTEST_DIALOG(ok = analyseCsv("inconsistent.csv", true), ExpectInconsistentLines(&texts, true));
    ASSERT_TRUE(ok);
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_TRUE(isInconsistentLinesWarningSuppressed());

    // Clearing the tree lets the next analysis build a fresh root, so table() again finds the new
    // table.
    tree->DeleteAllItems();
    // The same file now passes with no box at all, which proves the suppression carried over.
    EXPECT_NO_DIALOG(ok = analyseCsv("inconsistent.csv", true));
    EXPECT_TRUE(ok);

    // After the reset, a different inconsistent file shows the box again.
    resetInconsistentLinesWarning();
    tree->DeleteAllItems();
    texts.clear();
    wxTEST_DIALOG(analyseCsv("added-collides.csv", true), ExpectInconsistentLines(&texts, false));
    EXPECT_EQ(texts.size(), 1u);
}

TEST_F(RecordAnalysisTest, EmptyFileAndNameLineOnlyAreReported)
{
    bool ok = true;
    // An empty file fails before any tree item is made.
    wxTEST_DIALOG(ok = analyseCsv("empty.csv", true), ExpectMessageBox("The input file is empty.", "Warning"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(tree->GetRootItem().IsOk());

    ok = true;
    // A file holding only its name line fails only after the root, table and columns have been
    // built.
    wxTEST_DIALOG(ok = analyseCsv("names-only.csv", true),
                  ExpectMessageBox("No data found in input file (only column names)", "Warning"));
    EXPECT_FALSE(ok);
    // Root, table and columns stay; no progress dialog was opened.
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"id", "name"}));
    EXPECT_TRUE(progress.opened.empty());
    EXPECT_EQ(longest, -1);   // untouched on failure
}

// Every box a load shows, in order, each answered with OK.
class NoteBoxes : public wxExpectModalBase<wxMessageDialog, NoteBoxes>
{
public:
    // Optional expectations let a scripted list of three cover cases that show fewer boxes; an
    // unused NoteBoxes does not fail the test, so the count is checked separately.
    explicit NoteBoxes(std::vector<std::string>* texts) : texts(texts) { m_isOptional = true; }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        // Title and message are joined as "Title: Message" in UTF-8, so the cases can compare a
        // prefix of the whole text.
        texts->push_back((dialog->GetTitle() + ": " + dialog->GetMessage()).utf8_string());
        return wxID_OK;
    }

private:
    std::vector<std::string>* texts;
};

// A file that yields no record gets one box that says what is true of it:
// the reader's own warning when it failed, else the analysis's.
TEST_F(RecordAnalysisTest, AFileWithoutRecordsGetsOneTrueBox)
{
    enum class Kind { delimited, fixedWidth };
    struct Case
    {
        const char* why;
        Kind kind;
        bool namesLine;
        std::string bytes;
        // Only prefixes are listed because the full texts go on past what each case pins down.
        std::vector<std::string> boxes;   // the start of each box's text
    };
    // The first CR follows "A001  12", which is 8 bytes, so the reported offset is 8.
    const std::string crOnly = "The lines of the input file end in CR only (the first at offset 8).";
    // The undecodable cases check only this prefix, not which offset is named.
    const std::string undecodable = "Warning: Failed to convert data at offset";
    const Case cases[] = {
        {"an empty delimited file says so", Kind::delimited, true, "", {"Warning: The input file is empty."}},
        {"an empty fixed-width file says so", Kind::fixedWidth, false, "", {"Warning: The input file is empty."}},
        {"CR-only lines are refused once", Kind::fixedWidth, false, "A001  12\rB002   7\r", {"Warning: " + crOnly}},
        {"an undecodable first line is reported once", Kind::delimited, true, "id,name\xE9\n1,a\n", {undecodable}},
        {"an undecodable first fixed-width line is reported once", Kind::fixedWidth, false, "\xE9\xE9\n",
         {undecodable}},
        {"an unclosed qualifier after the names is no 'only column names'", Kind::delimited, true,
         "id,name\n1,\"open\n", {"Warning: The text qualifier of the field that starts at offset 10"}},
        {"names alone are still reported", Kind::delimited, true, "id,name\n",
         {"Warning: No data found in input file (only column names)"}},
        {"trailing blanks are padding: no empty file, but no record", Kind::fixedWidth, false, "    ",
         {"Warning: Cannot load first line from input file."}},
    };
    // One temporary file is reused: each case rewrites it in "wb" mode, truncating the previous
    // case's bytes.
    const wxString file = wxFileName::CreateTempFileName("qv-records");
    for (const Case& c : cases) {
        {
            wxFFile out(file, "wb");
            ASSERT_TRUE(out.IsOpened());
            out.Write(c.bytes.data(), c.bytes.size());
        }
        // Each case starts from an empty tree so a failed case leaves nothing behind for the next
        // one.
        tree->DeleteAllItems();
        std::unique_ptr<FileLoader> reader;
        if (c.kind == Kind::delimited)
            reader = std::make_unique<CSV>(file, "UTF-8", ",", "\"", "");
        else
            reader = std::make_unique<FlatFile>(file, "UTF-8", std::set<unsigned int>{4}, 0, 0);
        InputAnalysisTarget t = target();
        std::vector<std::string> shown;
        bool ok = true;
        // Three optional handlers allow up to three boxes; a fourth box would be unscripted and
        // fail the run.
        wxTEST_DIALOG(ok = analyseRecordInput(*reader, file, c.namesLine, t), NoteBoxes(&shown), NoteBoxes(&shown),
                      NoteBoxes(&shown));
        EXPECT_FALSE(ok) << c.why;
        EXPECT_EQ(shown.size(), c.boxes.size()) << c.why << "; first box: " << (shown.empty() ? "" : shown[0])
                                                << (shown.size() > 1 ? "; second: " + shown[1] : "");
        // Prefixes are compared only when the counts agree, so the loop never indexes past the
        // shorter list.
        if (shown.size() != c.boxes.size())
            continue;
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].substr(0, c.boxes[i].size()), c.boxes[i]) << c.why;
    }
    wxRemoveFile(file);
}

// A file that cannot be opened fails quietly: no box and no root item.
TEST_F(RecordAnalysisTest, MissingFileFailsWithoutBox)
{
    wxLogNull quiet;   // the file class logs the failed open itself
    CSV reader(dataFile("no-such-file.csv"), "UTF-8", ",", "\"", "");
    InputAnalysisTarget t = target();
    bool ok = true;
    EXPECT_NO_DIALOG(ok = analyseRecordInput(reader, "no-such-file.csv", true, t));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
}

TEST_F(RecordAnalysisTest, CancelStopsAtThatRecordAndKeepsTheTree)
{
    // The fake progress cancels when the dialog with this title reaches value 3, so the analysis
    // stops after the third record.
    progress.cancelTitle = "Loading and Analyzing input file";
    progress.cancelAt = 3;
    bool ok = true;
    EXPECT_NO_DIALOG(ok = analyseCsv("customers.csv", true));
    EXPECT_FALSE(ok);
    // The tree built up to the cancel stays, with the table counting only the 3 records read
    // before it.
    EXPECT_EQ(node(table())->records, 3);
    EXPECT_EQ(progress.opened[0].values.size(), 3u);
    EXPECT_EQ(longest, -1);
}

// An empty offset set cuts nothing, so each line is a single field; with no name line all 3 lines
// are data.
TEST_F(RecordAnalysisTest, FixedWidthWithoutMarkersGivesOneColumnPerLine)
{
    FlatFile reader(dataFile("fixed.txt"), "UTF-8", {}, 0, 0);
    InputAnalysisTarget t = target();
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseRecordInput(reader, dataFile("fixed.txt"), false, t));
    ASSERT_TRUE(ok);
    EXPECT_EQ(tree->GetItemText(table()), "fixed");
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"Column1"}));
    NodeData* column = node(children(table())[0]);
    EXPECT_EQ(column->records, 3);
    EXPECT_EQ(column->getSamples()[1], "CD34");
}

TEST_F(RecordAnalysisTest, FixedWidthCutIntoNamedColumns)
{
    // One cut at character 2 splits each line in two, and with a name line the first line's
    // halves, "AB" and "12", become the headings.
    FlatFile reader(dataFile("fixed.txt"), "UTF-8", {2}, 0, 0);
    InputAnalysisTarget t = target();
    bool ok = false;
    EXPECT_NO_DIALOG(ok = analyseRecordInput(reader, dataFile("fixed.txt"), true, t));
    ASSERT_TRUE(ok);
    EXPECT_EQ(columnNames(), (std::vector<std::string>{"AB", "12"}));
    // The second column is typed from the data lines only, not from the name line.
    EXPECT_EQ(node(children(table())[1])->getTypeText(true), "integer");
}

} // namespace
