// The main window's loaders: the project settings reach the readers and the
// analysis, and the results land in the window's own tree and document.
#include "tests/core/InputTestSupport.h"

#include "core/Errors.h"
#include "gui/MainFrame.h"

#include <cstring>
#include <string>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/progdlg.h>

namespace {

// Every test gets a MainFrame whose settings hold every key the loaders and analysis read; dates
// day-first, a comma decimal separator and empty-as-null make it visible when a value comes from
// these settings and not from elsewhere.
class InputLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new MainFrame();
        // Each pair is a settings key and its text value.
        const char* values[][2] = {
            {"empty_as_null", "1"}, {"trim", "0"}, {"date", "%d.%m.%Y"}, {"time", "%H:%M"},
            {"tstmp", "%Y-%m-%d %H:%M"}, {"decsep", ","}, {"file_charset", "UTF-8"},
            {"formatCSV", "1"}, {"firstlinecolnames", "1"}, {"flat_colnames_first_line", "0"},
            {"qualnone", "0"}, {"qualdbl", "1"}, {"record_separator", "LF"},
            {"delimtab", "0"}, {"delimcomma", "1"}, {"fixed_record_lenght", "0"}, {"flat_rec_len", "0"},
            {"first_record_offset", "0"}, {"marker_1", "2"},
        };
        for (const auto& v : values)
            frame->settings.set(v[0], v[1]);
        // Called in every SetUp, so each test starts from the same state of the inconsistent-lines
        // warning whatever ran before it.
        resetInconsistentLinesWarning();
    }
    void TearDown() override { frame->Destroy(); }

    // Test data is read from the input folder of the directory given at build time.
    static wxString dataFile(const char* name) { return wxString(QV_TEST_DATA_DIR) + "/input/" + name; }
    // Returns an invalid id when the item has no children; the cookie is only what the tree's
    // iteration needs.
    wxTreeItemId firstChild(const wxTreeItemId& item)
    {
        wxTreeItemIdValue cookie;
        return frame->inputTree->GetFirstChild(item, cookie);
    }

    MainFrame* frame = nullptr;
};

// What a box shown during a load stands above: the window the toolkit makes
// it a child of when it opens.
struct BoxSeen
{
    wxString text;
    std::string above;
};

std::string titleOfParent(const wxDialog* box)
{
    const wxWindow* parent = box->GetParentForModalDialog();
    if (!parent)
        return "<none>";
    const wxString kind = dynamic_cast<const wxGenericProgressDialog*>(parent) ? "progress: " : "window: ";
    return (kind + parent->GetLabel()).utf8_string();
}

// Records the box's message and parent, then answers OK so the load goes on.
class NoteMessageBox : public wxExpectModalBase<wxMessageDialog, NoteMessageBox>
{
public:
    explicit NoteMessageBox(BoxSeen* seen) : seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        seen->text = dlg->GetMessage();
        seen->above = titleOfParent(dlg);
        return wxID_OK;
    }

private:
    BoxSeen* seen;
};

// The advanced box's text is gathered from all its windows, since its message is read through
// windowTexts.
class NoteAdvancedBox : public wxExpectModalBase<AdvancedMessageDialog, NoteAdvancedBox>
{
public:
    explicit NoteAdvancedBox(BoxSeen* seen) : seen(seen) {}

protected:
    int OnInvoked(AdvancedMessageDialog* dlg) const override
    {
        seen->text = windowTexts(dlg);
        seen->above = titleOfParent(dlg);
        return wxID_OK;
    }

private:
    BoxSeen* seen;
};

TEST_F(InputLoadingTest, BoxesDuringTheLoadStandAboveItsProgressWindow)
{
    // One temporary file is rewritten for each case and removed at the end.
    const wxString file = wxFileName::CreateTempFileName("qv-load");
    const auto write = [&](const char* text) {
        wxFFile f(file, "wb");
        ASSERT_TRUE(f.IsOpened());
        f.Write(text, std::strlen(text));
    };
    // The label lets the last case recognise the main window as the box's parent, as "window: main
    // window".
    frame->SetLabel("main window");
    frame->Show();
    const std::string progress = "progress: Loading and Analyzing input file";

    // The reader's warning: a qualifier that is never closed.
    write("a,b\n1,2\n3,4\n5,\"open\n6,7\n");
    BoxSeen warning;
    // wxTEST_DIALOG fails unless exactly this box is shown during the load.
    wxTEST_DIALOG(frame->loadCsvFile(file), NoteMessageBox(&warning));
    EXPECT_TRUE(warning.text.Contains("never closed")) << warning.text;
    EXPECT_EQ(warning.above, progress);

    // The analysis's own question.
    frame->inputTree->DeleteAllItems();
    // The line "3" has one field against the header's two, which makes the analysis ask about
    // inconsistent lines.
    write("a,b\n1,2\n3\n");
    BoxSeen inconsistent;
    wxTEST_DIALOG(frame->loadCsvFile(file), NoteAdvancedBox(&inconsistent));
    EXPECT_TRUE(inconsistent.text.Contains("Inconsistent lines")) << inconsistent.text;
    EXPECT_EQ(inconsistent.above, progress);

    // Without a progress window a box keeps its own parent.
    frame->inputTree->DeleteAllItems();
    // A header with no data lines: the box appears without a progress window, so it keeps the main
    // window as parent.
    write("a,b\n");
    BoxSeen noData;
    wxTEST_DIALOG(frame->loadCsvFile(file), NoteMessageBox(&noData));
    EXPECT_EQ(noData.above, "window: main window");
    wxRemoveFile(file);
}

TEST_F(InputLoadingTest, FieldNodesTakeTheProjectsDefaults)
{
    // A new field node takes its null, trim, date, time, timestamp and decimal settings from the
    // project settings set in SetUp.
    std::unique_ptr<NodeData> node(frame->createFieldNode("n"));
    EXPECT_EQ(node->name, "n");
    EXPECT_TRUE(node->treatEmptyAsNull);
    EXPECT_FALSE(node->trim);
    EXPECT_EQ(node->dateFormat, "%d.%m.%Y");
    EXPECT_EQ(node->timeFormat, "%H:%M");
    EXPECT_EQ(node->timestampFormat, "%Y-%m-%d %H:%M");
    EXPECT_EQ(node->decimalSeparator, ",");

    // After swapping in empty settings the node cannot be built and a TovError is thrown; the
    // delete only frees a node if one were returned.
    ProjectSettings empty;
    std::swap(frame->settings, empty);
    EXPECT_THROW(delete frame->createFieldNode("n"), TovError);
}

TEST_F(InputLoadingTest, DelimitedFileFromTheSettings)
{
    bool ok = false;
    // EXPECT_NO_DIALOG fails if any box appears during the load.
    EXPECT_NO_DIALOG(ok = frame->loadCsvFile(dataFile("customers.csv")));
    ASSERT_TRUE(ok);
    wxTreeCtrl* tree = frame->inputTree;
    const wxTreeItemId table = firstChild(tree->GetRootItem());
    EXPECT_EQ(tree->GetItemText(table), "customers");
    EXPECT_EQ(tree->GetChildrenCount(table), 4u);
    EXPECT_EQ(tree->GetItemText(firstChild(table)), "id");
    EXPECT_TRUE(dynamic_cast<NodeData*>(tree->GetItemData(firstChild(table)))->treatEmptyAsNull);
    // Six characters: the table's own name, nine long, is not counted in the longest name.
    EXPECT_EQ(frame->longestNameLength, 6);
}

TEST_F(InputLoadingTest, FixedWidthFileFromTheSettings)
{
    // formatCSV 0 reads the file as fixed width; marker_1 from SetUp sets the single cut, which
    // gives two columns.
    frame->settings.set("formatCSV", "0");
    bool ok = false;
    EXPECT_NO_DIALOG(ok = frame->loadFixedWidthFile(dataFile("fixed.txt")));
    ASSERT_TRUE(ok);
    wxTreeCtrl* tree = frame->inputTree;
    const wxTreeItemId table = firstChild(tree->GetRootItem());
    ASSERT_EQ(tree->GetChildrenCount(table), 2u);   // cut at the marker
    auto* second = dynamic_cast<NodeData*>(tree->GetItemData(tree->GetLastChild(table)));
    EXPECT_EQ(tree->GetItemText(tree->GetLastChild(table)), "Column2");
    // With flat_colnames_first_line 0 no line is taken as names, so all three lines count as
    // records.
    EXPECT_EQ(second->records, 3);   // no name line: every line is data
}

TEST_F(InputLoadingTest, XmlFileIntoTheWindowsDocumentAndTree)
{
    // Set high beforehand, so the 8 below proves the XML load recomputes the value instead of
    // keeping a larger one.
    frame->longestNameLength = 99;
    bool ok = false;
    EXPECT_NO_DIALOG(ok = frame->loadXmlFile(dataFile("orders.xml")));
    ASSERT_TRUE(ok);
    ASSERT_NE(frame->xmlDocument.GetRoot(), nullptr);
    EXPECT_EQ(frame->xmlDocument.GetRoot()->GetName(), "orders");
    EXPECT_EQ(frame->inputTree->GetItemText(firstChild(frame->inputTree->GetRootItem())), "orders");
    EXPECT_EQ(frame->longestNameLength, 8);

    // The members work one step at a time too.
    NodeData* found = nullptr;
    const wxTreeItemId orders = firstChild(frame->inputTree->GetRootItem());
    // The true argument makes the new node an XML property, and found receives that node; the
    // name, 18 characters, raises the longest name from 8 to 18.
    const wxTreeItemId added = frame->addInputNode("a-much-longer-name", "v", orders, true, found);
    EXPECT_TRUE(found->xmlProperty);
    EXPECT_EQ(frame->inputTree->GetItemText(added), "a-much-longer-name");
    EXPECT_EQ(frame->longestNameLength, 18);
}

} // namespace
