/*
 * Loads XML files through loadXmlInput into a wxXmlDocument and the fixture's input tree, then
 * checks the nodes, their counts and flags, the progress dialogs and the error boxes. Helpers
 * write test documents into temporary files that TearDown removes: nested builds deep element
 * chains, manyRows builds long flat lists, and utf16 re-encodes ASCII text. After a failure, tests
 * check that the document has no root and the tree no root item. Cancel cases steer the recorded
 * progress dialog by its title and update count.
 */
#include "InputTestSupport.h"

#include "core/XmlAnalysis.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

class XmlAnalysisTest : public InputTreeTest
{
protected:
    // Removes this test's files before the base teardown runs.
    void TearDown() override
    {
        for (const std::string& f : madeFiles)
            std::remove(f.c_str());
        InputTreeTest::TearDown();
    }

    // The document is a member reused across loads, which lets tests see that a failed load
    // empties what an earlier load left.
    bool load(const wxString& path)
    {
        InputAnalysisTarget t = target();
        return loadXmlInput(path, "UTF-8", document, t);
    }
    // A file made for this test in the temporary folder.
    wxString makeFile(const std::string& text)
    {
        // mkstemp fills in the X's, so pattern ends up holding the real name. The descriptor is
        // closed and the file is written again through an ofstream in binary mode, so bytes such
        // as the zeros of UTF-16 pass unchanged.
        char pattern[] = "/tmp/qv-xml-XXXXXX";
        const int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        close(fd);
        std::ofstream(pattern, std::ios::binary) << text;
        madeFiles.push_back(pattern);
        return pattern;
    }
    // nested(2, true) gives <e><e>x</e></e>. With closed false the end tags are left out, yet such
    // a text is still expected to fail with the depth message rather than a syntax one.
    static std::string nested(int depth, bool closed)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        text += "x";
        if (closed)
            for (int i = 0; i < depth; ++i)
                text += "</e>";
        return text;
    }
    // True when the item has a child named "NodeData". Such a child must also be a Link node whose
    // masterNode is the item's own node, and it must be the last child.
    bool hasElementTextColumn(const wxTreeItemId& item)
    {
        for (const wxTreeItemId& c : children(item))
            if (tree->GetItemText(c) == "NodeData") {
                NodeData* link = node(c);
                EXPECT_EQ(link->type, NodeKind::Link);
                EXPECT_EQ(link->masterNode, node(item));
                EXPECT_EQ(c, children(item).back()) << "the text column comes last";
                return true;
            }
        return false;
    }

    wxXmlDocument document;
    std::vector<std::string> madeFiles;
};

using Names = std::vector<std::string>;

TEST_F(XmlAnalysisTest, ElementsAndAttributesBecomeNodesInFirstMetOrder)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = load(dataFile("orders.xml")));
    ASSERT_TRUE(ok);
    ASSERT_NE(document.GetRoot(), nullptr);
    EXPECT_EQ(document.GetRoot()->GetName(), "orders");

    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), "XML import");
    EXPECT_EQ(tree->GetItemData(tree->GetRootItem()), nullptr);
    EXPECT_EQ(childNames(tree->GetRootItem()), Names{"orders"});
    // Namespace prefixes stay part of the names; an attribute and an element
    // both called item, and item and Item, are different nodes.
    EXPECT_EQ(childNames(at({"orders"})), (Names{"@xmlns:x", "order"}));
    // Children come in the order they are first met. An element's attributes come with its start
    // tag, so they stand before its elements.
    EXPECT_EQ(childNames(at({"orders", "order"})),
              (Names{"@id", "@item", "customer", "item", "Item", "note", "x:ref", "line", "comment"}));
    EXPECT_EQ(childNames(at({"orders", "order", "line"})), (Names{"@no", "qty"}));

    NodeData* attrItem = node(at({"orders", "order", "@item"}));
    NodeData* item = node(at({"orders", "order", "item"}));
    EXPECT_TRUE(attrItem->xmlProperty);
    EXPECT_FALSE(item->xmlProperty);
    EXPECT_EQ(attrItem->records, 1);
    EXPECT_EQ(item->records, 3);   // every occurrence counts
    EXPECT_EQ(node(at({"orders", "order", "@id"}))->getTypeText(true), "integer");
    EXPECT_EQ(node(at({"orders", "order", "line", "qty"}))->records, 3);
    // The project's field defaults.
    EXPECT_EQ(item->dateFormat, "%Y-%m-%d");
    EXPECT_TRUE(item->trim);
    EXPECT_EQ(longest, 8);   // customer
}

TEST_F(XmlAnalysisTest, ElementTextColumnsWhereTextWouldBeLost)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = load(dataFile("orders.xml")));
    ASSERT_TRUE(ok);
    // Repeated with text: a detail table of its own text.
    EXPECT_TRUE(node(at({"orders", "order", "item"}))->repeatsWithText);
    EXPECT_TRUE(hasElementTextColumn(at({"orders", "order", "item"})));
    // Attributes and text.
    EXPECT_TRUE(hasElementTextColumn(at({"orders", "order", "comment"})));
    // Attributes but never any text, or neither: no column.
    EXPECT_FALSE(hasElementTextColumn(at({"orders", "order", "note"})));
    EXPECT_FALSE(hasElementTextColumn(at({"orders", "order", "line"})));
    EXPECT_FALSE(hasElementTextColumn(at({"orders", "order"})));
    // Once per parent with text: stays a column.
    EXPECT_FALSE(tree->ItemHasChildren(at({"orders", "order", "customer"})));
    EXPECT_FALSE(node(at({"orders", "order", "customer"}))->repeatsWithText);
}

TEST_F(XmlAnalysisTest, RepeatMarkNeedsTextInALaterOccurrenceUnderOneParent)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = load(dataFile("repeats.xml")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(childNames(at({"r", "p"})), (Names{"a", "b", "c"}));
    EXPECT_FALSE(node(at({"r", "p", "a"}))->repeatsWithText);   // text only in the first one
    EXPECT_FALSE(node(at({"r", "p", "b"}))->repeatsWithText);   // once in each of many parents
    EXPECT_TRUE(node(at({"r", "p", "c"}))->repeatsWithText);
    EXPECT_TRUE(hasElementTextColumn(at({"r", "p", "c"})));
    EXPECT_FALSE(hasElementTextColumn(at({"r", "p", "a"})));
}

// Two dialogs open in turn. The loading dialog's maximum is the file size in bytes. The analysis
// dialog's maximum counts the start tags and the declaration, and its first update is 0 with the
// file's name.
TEST_F(XmlAnalysisTest, ProgressDialogsAndTheirMaxima)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = load(dataFile("orders.xml")));
    ASSERT_TRUE(ok);
    ASSERT_EQ(progress.opened.size(), 2u);
    EXPECT_EQ(progress.opened[0].title, "Loading XML file");
    EXPECT_EQ(progress.opened[0].message, "Loading XML data from orders.xml");
    EXPECT_EQ(progress.opened[0].maximum, wxFileName::GetSize(dataFile("orders.xml")).GetValue());
    EXPECT_EQ(progress.opened[1].title, "Analyzing XML file structure");
    EXPECT_EQ(progress.opened[1].maximum, 19);   // 18 elements and the declaration
    ASSERT_FALSE(progress.opened[1].values.empty());
    EXPECT_EQ(progress.opened[1].values[0], 0);
    EXPECT_EQ(progress.opened[1].messages[0], "Analyzing orders.xml");
}

TEST_F(XmlAnalysisTest, SyntaxErrorShowsOneBoxWithTheParsersTextAndEmptiesTheDocument)
{
    ASSERT_TRUE(load(dataFile("orders.xml")));
    // Clears the tree as a caller would, while the document still holds the good file's root.
    tree->DeleteAllItems();

    const wxString expected =
        "Document could not be loaded.\nMaybe XML syntax is invalid or file uses a different character set?";
    wxString shown;
    // Through shown, the box's text is kept, so the parser's own words can be checked.
    ExpectMessageBox box(expected, "XML error", true);
    box.shown = &shown;
    bool ok = true;
    wxTEST_DIALOG(ok = load(dataFile("syntax-error.xml")), box);
    EXPECT_FALSE(ok);
    EXPECT_NE(shown.Find("mismatched tag"), wxNOT_FOUND) << shown;
    EXPECT_FALSE(tree->GetRootItem().IsOk());
    // The previous file's document is gone, not left for a later run.
    EXPECT_EQ(document.GetRoot(), nullptr);
}

// The same load call is used both times. An undeclared Latin-1 file fails, while a declared one
// decodes, and the first sample of a equals the UTF-8 bytes caf\xC3\xA9.
TEST_F(XmlAnalysisTest, CharacterSetComesFromTheDeclaration)
{
    bool ok = true;
    wxTEST_DIALOG(ok = load(dataFile("latin1-undeclared.xml")),
                  ExpectMessageBox("Document could not be loaded.", "XML error", true));
    EXPECT_FALSE(ok);

    ok = false;
    EXPECT_NO_DIALOG(ok = load(dataFile("latin1-declared.xml")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(node(at({"a"}))->getSamples().Item(0), wxString::FromUTF8("caf\xC3\xA9"));
}

TEST_F(XmlAnalysisTest, MissingFileIsReportedOnce)
{
    bool ok = true;
    wxTEST_DIALOG(ok = load(dataFile("no-such-file.xml")), ExpectMessageBox("Cannot read input file", "File error"));
    EXPECT_FALSE(ok);
    // The missing file is found before any progress dialog opens.
    EXPECT_TRUE(progress.opened.empty());
}

TEST_F(XmlAnalysisTest, NestingUpToTheLimitLoads)
{
    bool ok = false;
    EXPECT_NO_DIALOG(ok = load(makeFile(nested(maxXmlDepth, true))));
    ASSERT_TRUE(ok);
    int depth = 0;
    // Follows first children from the root item, one step per <e>, so the count equals the nesting
    // of the deepest element.
    for (wxTreeItemId item = tree->GetRootItem(); tree->ItemHasChildren(item);) {
        wxTreeItemIdValue cookie;
        item = tree->GetFirstChild(item, cookie);
        ++depth;
    }
    EXPECT_EQ(depth, maxXmlDepth);
}

TEST_F(XmlAnalysisTest, DeeperDocumentsAreRefusedWithoutCrashing)
{
    // One level too deep, and one so deep that building or freeing it
    // recursively would overflow the stack.
    for (const std::string& text : {nested(maxXmlDepth + 1, true), nested(1000000, false)}) {
        bool ok = true;
        wxString shown;
        ExpectMessageBox box("Document could not be loaded.", "XML error", true);
        box.shown = &shown;
        wxTEST_DIALOG(ok = load(makeFile(text)), box);
        EXPECT_FALSE(ok);
        EXPECT_NE(shown.Find("nested more than"), wxNOT_FOUND) << shown;
        EXPECT_EQ(document.GetRoot(), nullptr);
        EXPECT_FALSE(tree->GetRootItem().IsOk());
    }
}

// manyRows(2) gives <list><row k="0">text 0</row> and <row k="1">text 1</row>, each followed by a
// newline, then </list>; each row carries an attribute and text.
std::string manyRows(int rows)
{
    std::string text = "<list>";
    for (int i = 0; i < rows; ++i)
        text += "<row k=\"" + std::to_string(i) + "\">text " + std::to_string(i) + "</row>\n";
    return text + "</list>";
}

TEST_F(XmlAnalysisTest, CancelWhileLoadingShowsNothingAndLeavesNothing)
{
    const wxString file = makeFile(manyRows(5000));   // about 170 kB: many check points
    progress.cancelTitle = "Loading XML file";
    // Cancels at the second update of the loading dialog. The analysis dialog never opens, hence
    // one dialog with exactly two values, each within its maximum.
    progress.cancelAt = 2;
    bool ok = true;
    EXPECT_NO_DIALOG(ok = load(file));
    EXPECT_FALSE(ok);
    EXPECT_EQ(progress.opened.size(), 1u);
    EXPECT_EQ(progress.opened[0].values.size(), 2u);
    for (int64_t v : progress.opened[0].values)
        EXPECT_LE(v, progress.opened[0].maximum);
    EXPECT_EQ(document.GetRoot(), nullptr);
    EXPECT_FALSE(tree->GetRootItem().IsOk());
}

TEST_F(XmlAnalysisTest, CancelWhileAnalysingKeepsWhatWasAddedWithoutTextColumns)
{
    const wxString file = makeFile(manyRows(1000));
    progress.cancelTitle = "Analyzing XML file structure";
    progress.cancelAt = 4;   // the first update opens with the message; then 100, 200, 300
    bool ok = true;
    EXPECT_NO_DIALOG(ok = load(file));
    EXPECT_FALSE(ok);
    EXPECT_EQ(progress.opened[1].values, (std::vector<int64_t>{0, 100, 200, 300}));
    // Cancel is seen before the 300th element (the 299th row) is counted.
    EXPECT_EQ(node(at({"list", "row"}))->records, 298);
    // A cancelled analysis adds no text column, though row repeats and has text.
    EXPECT_FALSE(hasElementTextColumn(at({"list", "row"})));
}

// ASCII text as UTF-16, little- or big-endian, with or without a mark.
std::string utf16(const std::string& text, bool bigEndian, bool mark)
{
    std::string bytes;
    if (mark)
        bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : text) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

TEST_F(XmlAnalysisTest, Utf16DocumentsLoadAndTooDeepOnesAreRefused)
{
    const struct
    {
        const char* what;
        bool bigEndian;
        bool mark;
    } forms[] = {
        {"UTF-16 LE with mark", false, true},
        {"UTF-16 BE with mark", true, true},
        {"UTF-16 LE without mark", false, false},
        {"UTF-16 BE without mark", true, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        // 600 rows: counting end tags as start tags made this "too deep".
        bool ok = false;
        EXPECT_NO_DIALOG(ok = load(makeFile(utf16(manyRows(600), f.bigEndian, f.mark))));
        ASSERT_TRUE(ok);
        // The 600 rows load without a depth error. The maximum of 601 counts the 600 row tags and
        // list, since there is no declaration.
        EXPECT_EQ(node(at({"list", "row"}))->records, 600);
        // Item(1) is the sample from the second row, whose k is 1.
        EXPECT_EQ(node(at({"list", "row", "@k"}))->getSamples().Item(1), "1");
        EXPECT_EQ(progress.opened.back().maximum, 601) << "the analysis counts start tags in the document's encoding";

        tree->DeleteAllItems();   // the caller's part before each load
        ok = true;
        wxString shown;
        ExpectMessageBox box("Document could not be loaded.", "XML error", true);
        box.shown = &shown;
        wxTEST_DIALOG(ok = load(makeFile(utf16(nested(maxXmlDepth + 1, true), f.bigEndian, f.mark))), box);
        EXPECT_FALSE(ok);
        EXPECT_NE(shown.Find("nested more than"), wxNOT_FOUND) << shown;
        EXPECT_EQ(document.GetRoot(), nullptr);
        EXPECT_FALSE(tree->GetRootItem().IsOk());
    }
}

// Each prologue hides quotes or brackets in a comment, a processing instruction or an attribute
// default. With 300,000 open <e> tags after it, the document must still meet the depth guard. With
// 50 rows after the same prologue, it must still load.
TEST_F(XmlAnalysisTest, DocumentTypeSubsetsDoNotBlindTheDepthGuard)
{
    // Quotes and brackets inside the subset's comments and instructions.
    const char* const prologues[] = {
        "<!DOCTYPE list [<!-- don't -->]>",
        "<!DOCTYPE list [<?p \"x' ]> ?><!ELEMENT list ANY>]>",
        "<!DOCTYPE list [<!ATTLIST row k CDATA '[>'><!-- \" -->]>",
    };
    for (const char* prologue : prologues) {
        SCOPED_TRACE(prologue);
        bool ok = true;
        wxString shown;
        ExpectMessageBox box("Document could not be loaded.", "XML error", true);
        box.shown = &shown;
        wxTEST_DIALOG(ok = load(makeFile(prologue + nested(300000, false))), box);
        EXPECT_FALSE(ok);
        EXPECT_NE(shown.Find("nested more than"), wxNOT_FOUND) << shown;
        EXPECT_EQ(document.GetRoot(), nullptr);
        EXPECT_FALSE(tree->GetRootItem().IsOk());

        ok = false;
        EXPECT_NO_DIALOG(ok = load(makeFile(prologue + manyRows(50))));
        ASSERT_TRUE(ok);
        EXPECT_EQ(node(at({"list", "row"}))->records, 50);
        // Clears the tree so the next prologue starts with an empty one.
        tree->DeleteAllItems();
    }
}

// Builds a tree by hand with node a under the root, then asks the analyser to add a and @a there.
TEST_F(XmlAnalysisTest, AddInputNodeFindsNodesTheTreeAlreadyHad)
{
    const wxTreeItemId root = tree->AddRoot("XML import");
    NodeData* existing = defaults.createNode("a");
    const wxTreeItemId item = tree->AppendItem(root, "a", -1, -1, existing);
    XmlStructureAnalyser analyser(*tree, defaults);
    NodeData* found = nullptr;
    // Adding an element whose name the parent already has returns that item and its node, and
    // counts one record on it.
    EXPECT_EQ(analyser.addInputNode("a", "1", root, false, found), item);
    EXPECT_EQ(found, existing);
    EXPECT_EQ(existing->records, 1);
    // Same name as an attribute: a node of its own.
    const wxTreeItemId attr = analyser.addInputNode("a", "2", root, true, found);
    EXPECT_NE(attr, item);
    EXPECT_TRUE(found->xmlProperty);
    EXPECT_EQ(childNames(root), (Names{"a", "@a"}));
}

} // namespace
