// The record feeders and the processor set-up of a run, over input trees
// loaded from real files: what each record carries to its table's
// processor, how the progress is stepped, and where a run stops.
#include "RunTestSupport.h"

#include "core/XmlAnalysis.h"
#include "engine/RecordFeeders.h"
#include "engine/StopImportException.h"

#include <wx/ffile.h>

namespace {

// Writes each record it is given as "TABLE:COL=value;..." in column order.
class RecordingProcessor : public RecordProcessor
{
public:
    // Holds references into the factory's lists, so every processor the factory makes writes into
    // the same logs.
    RecordingProcessor(std::vector<wxString>& log, std::vector<wxString>& prepared,
                       std::function<bool(const wxString&)> accept)
        : log(log), prepared(prepared), accept(std::move(accept))
    {
    }
    void prepare(const wxString& tableName) override
    {
        // The name is kept for the start of each logged line.
        table = tableName;
        prepared.push_back(tableName);
    }
    bool processRecord(RecordValues& values) override
    {
        wxString line = table + ":";
        // Columns are written in the processor's own order, which the tests compare against tree
        // order.
        for (const NodeData* c : columns) {
            wxString text;
            // A column with no value in the record is written as "[null]", so a missing value and
            // an empty one stay apart.
            line += c->getDbName() + "=" + (values.getValue(c, text) ? text : wxString("[null]")) + ";";
        }
        log.push_back(line);
        // The result tells the feeder whether the record was taken; with no accept function every
        // record is.
        return !accept || accept(line);
    }

private:
    std::vector<wxString>& log;
    std::vector<wxString>& prepared;
    std::function<bool(const wxString&)> accept;
    wxString table;
};

class RecordingFactory : public ProcessorFactory
{
public:
    // The node is not used: every processor is the same recorder.
    std::unique_ptr<RecordProcessor> create(NodeData*) override
    {
        return std::make_unique<RecordingProcessor>(log, prepared, accept);
    }
    // Keeps the node names of tables dropped during set-up, such as a mapped table without
    // columns.
    void discard(NodeData* node) override { discarded.push_back(node->name); }

    std::vector<wxString> log;
    std::vector<wxString> prepared;
    std::vector<wxString> discarded;
    std::function<bool(const wxString&)> accept;
};

// Records each step; reports a cancel from the given step on.
class StepLog : public Progress
{
public:
    bool step(int count, const wxString& message) override
    {
        // Each step is kept as "count message"; a refused record steps with count 0.
        steps.push_back(wxString::Format("%d %s", count, message));
        // Once the number of steps reaches cancelAtStep the cancel stays set, so every later step
        // also returns false; 0 never cancels.
        if (cancelAtStep > 0 && static_cast<int>(steps.size()) >= cancelAtStep)
            cancelled = true;
        return !cancelled;
    }
    std::vector<wxString> steps;
    int cancelAtStep = 0;
};

std::string joined(const std::vector<wxString>& lines)
{
    wxString all;
    for (const wxString& l : lines)
        all += l + "\n";
    // One UTF-8 string per list, each line ending in a newline, so a whole run compares in one
    // expectation.
    return all.utf8_string();
}

class RecordFeedersTest : public RunImportFixture
{
protected:
    wxString writeFile(const wxString& name, const std::string& bytes)
    {
        // Written under the fixture's home so each test has its own files.
        const wxString file = home.home() + "/" + name;
        // Binary mode keeps the bytes as given, with no line-end changes.
        wxFFile out(file, "wb");
        EXPECT_TRUE(out.IsOpened() && out.Write(bytes.data(), bytes.size()) == bytes.size());
        return file;
    }

    // A child of `parent` by node name and kind (attribute or element).
    wxTreeItemId child(const wxTreeItemId& parent, const wxString& name, bool attribute)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = frame->inputTree->GetFirstChild(parent, cookie); c.IsOk();
             c = frame->inputTree->GetNextChild(parent, cookie))
            if (nodeAt(c)->name == name && nodeAt(c)->xmlProperty == attribute)
                return c;
        // An invalid id is returned after the failure, so later lookups fail too rather than find
        // a wrong node.
        ADD_FAILURE() << "no child " << name.utf8_str();
        return wxTreeItemId();
    }

    // A master column as the master-column dialog adds it: a link below
    // the detail table to a column of an enclosing table.
    NodeData* addLink(const wxString& tablePath, NodeData* master, const wxString& dbName)
    {
        // The link points at the master node; its name is taken from the master, as the dialog
        // does.
        auto* link = new NodeData(master);
        link->name = master->name;
        // Appended as the last child, which is why the master column is logged after the columns
        // before it.
        frame->inputTree->AppendItem(item(tablePath), link->name, -1, -1, link);
        link->setMapping(dbName, false);
        return link;
    }

    // Processors for every mapped table, then the XML records fed as a run does.
    int feedXml(StepLog* progress = nullptr)
    {
        int expected = 0;
        frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected, nullptr);
        return frame->importXmlRecords(frame->xmlDocument.GetRoot(), frame->inputTree->GetRootItem(), nullptr,
                                       processors, progress, false);
    }

    RecordingFactory factory;
    ProcessorMap processors;
};

} // namespace

TEST_F(RecordFeedersTest, MasterAndDetailTablesGetProcessorsInnerFirst)
{
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/line", "LINES");
    map("shop/order/line/no", "LINE_NO", true);
    int expected = 0;
    const int total = frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected,
                                              nullptr);
    // orders.xml has one shop, two orders and three lines; all six table elements count.
    EXPECT_EQ(total, 1 + 2 + 3) << "every table node counts, the unmapped shop too";
    EXPECT_EQ(expected, 2 + 3) << "only tables with a processor";
    // Processors are prepared depth first, so the LINES processor is ready before its master
    // ORDERS.
    EXPECT_EQ(joined(factory.prepared), "LINES\nORDERS\n") << "the nested table is prepared first";
    EXPECT_EQ(processors.size(), 2u);
}

TEST_F(RecordFeedersTest, MappedTableWithoutColumnsIsDroppedWithAWarning)
{
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/line", "LINES");   // none of its columns
    int expected = 0;
    ShownBox warning;
    // The warning box is answered with OK and its caption and text kept for the checks below.
    wxTEST_DIALOG(frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected, nullptr),
                  AnswerBox(wxID_OK, &warning));
    EXPECT_EQ(warning.caption, "Warning");
    EXPECT_EQ(warning.message, "Input node: line\nis mapped to database table: LINES\nbut no columns are mapped.");
    // The dropped table is handed back to the factory, and only ORDERS is prepared.
    EXPECT_EQ(joined(factory.discarded), "line\n");
    EXPECT_EQ(joined(factory.prepared), "ORDERS\n");
    EXPECT_EQ(expected, 2);
    // Only the two order records are fed; the three lines have no processor.
    EXPECT_EQ(frame->importXmlRecords(frame->xmlDocument.GetRoot(), frame->inputTree->GetRootItem(), nullptr,
                                      processors, nullptr, false),
              2)
        << "the line records are skipped";
}

TEST_F(RecordFeedersTest, XmlRecordsCarryAttributesElementTextAndMasterValues)
{
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/customer", "CUSTOMER");
    map("shop/order/line", "LINES");
    // Each line gets the id of the order it sits in, mapped as ORDER_ID.
    addLink("shop/order/line", node("shop/order/id"), "ORDER_ID");
    map("shop/order/line/no", "LINE_NO", true);
    map("shop/order/line/product", "PRODUCT");
    // The node named NodeData holds the element's own text, so QTY is the text of each line
    // element.
    map("shop/order/line/NodeData", "QTY");
    StepLog progress;
    // Two orders and three lines make five records.
    EXPECT_EQ(feedXml(&progress), 5);
    EXPECT_EQ(joined(factory.log), "ORDERS:ID=1;CUSTOMER=Ann;\n"
                                   "LINES:LINE_NO=1;PRODUCT=pen;QTY=2;ORDER_ID=1;\n"
                                   "LINES:LINE_NO=2;PRODUCT=ink;QTY=3;ORDER_ID=1;\n"
                                   "ORDERS:ID=2;CUSTOMER=Bob;\n"
                                   "LINES:LINE_NO=1;PRODUCT=paper;QTY=1;ORDER_ID=2;\n")
        << "columns in tree order, the master column last where it was added";
    // Each table element steps once, the unmapped shop as skipped; steps follow document order, an
    // order before its lines.
    EXPECT_EQ(joined(progress.steps), "1 Skipping: shop\n1 order <-> ORDERS\n1 line <-> LINES\n1 line <-> LINES\n"
                                      "1 order <-> ORDERS\n1 line <-> LINES\n");
}

TEST_F(RecordFeedersTest, XmlElementMatching)
{
    // t has an attribute id and an element id, elements c and C, a c nested in u, and d with an
    // attribute m over two e elements.
    const wxString file = writeFile("match.xml",
                                    "<r><t id=\"attr\" k=\"T1\"><id>elem</id><c>x</c><C>y</C>"
                                    "<u><c>z</c></u>"
                                    "<d m=\"D1\"><e v=\"1\"/><e v=\"2\"/></d></t></r>");
    ASSERT_TRUE(loadXml(file));
    const wxTreeItemId t = item("r/t");
    child(t, "id", true);
    nodeAt(t)->setMapping("T", false);
    // The attribute and the element named id are mapped to different columns.
    nodeAt(child(t, "id", true))->setMapping("AID", false);
    nodeAt(child(t, "id", false))->setMapping("EID", false);
    map("r/t/c", "C");
    // Nodes the tree no longer has: their elements are skipped whole.
    frame->inputTree->Delete(item("r/t/C"));
    frame->inputTree->Delete(item("r/t/u"));
    // The detail e reads k two levels up, through the unmapped d.
    map("r/t/d/e", "E");
    map("r/t/d/e/v", "V");
    // Both links are appended under e, K after M's sibling V; K reads an attribute of t, M one of
    // d.
    addLink("r/t/d/e", node("r/t/k"), "K");
    addLink("r/t/d/e", node("r/t/d/m"), "M");
    // One t record and two e records.
    EXPECT_EQ(feedXml(), 3);
    EXPECT_EQ(joined(factory.log), "T:AID=attr;EID=elem;C=x;\n"
                                   "E:V=1;K=T1;M=D1;\n"
                                   "E:V=2;K=T1;M=D1;\n")
        << "attribute and element of one name kept apart; C is no c; u's c never reaches t";
}

TEST_F(RecordFeedersTest, ElementTextIsNoColumnOfItsTable)
{
    // The table is named like its column: the element's own text, kept
    // under the table node, must not count as that column.
    const wxString file = writeFile("text.xml", "<r><t a=\"1\">own<x>v</x></t><t a=\"2\">more<x>w</x></t></r>");
    // Both the table r/t and its column r/t/x are mapped to X.
    ASSERT_TRUE(loadXml(file));
    map("r/t", "X");
    map("r/t/x", "X");
    map("r/t/NodeData", "TXT");
    // The run must finish without a stop, feeding one record per t.
    EXPECT_NO_THROW(EXPECT_EQ(feedXml(), 2));
    EXPECT_EQ(joined(factory.log), "X:X=v;TXT=own;\nX:X=w;TXT=more;\n");
}

TEST_F(RecordFeedersTest, RepeatedColumnElementStopsTheRun)
{
    // A repeated element with text is analysed into a table of its own, so
    // the repeat comes into a document analysed without it.
    const wxString file = writeFile("repeat.xml", "<r><t a=\"1\"><x>1</x></t></r>");
    ASSERT_TRUE(loadXml(file));
    map("r/t", "T");
    map("r/t/x", "X");
    // The document has no whitespace between tags, so the root's first child is the t element.
    wxXmlNode* t = frame->xmlDocument.GetRoot()->GetChildren();
    ASSERT_EQ(t->GetName(), "t");
    // A second x, with text "2", is added after analysis; the wxXmlNode constructor appends it to
    // t.
    auto* again = new wxXmlNode(t, wxXML_ELEMENT_NODE, "x");
    new wxXmlNode(again, wxXML_TEXT_NODE, wxString(), "2");
    try {
        feedXml();
        ADD_FAILURE() << "no stop";
    } catch (const StopImportException& e) {
        // The stop carries a message naming the column filled twice.
        EXPECT_EQ(e.message, "Same column mapped twice (X).");
    }
}

TEST_F(RecordFeedersTest, XmlStepsEveryTableElementAndStopsOnCancel)
{
    ASSERT_TRUE(loadXml(runData("orders.xml")));
    map("shop/order", "ORDERS");
    map("shop/order/id", "ID", true);
    map("shop/order/line", "LINES");
    map("shop/order/line/no", "LINE_NO", true);
    // Lines are refused: they still step, as skipped.
    factory.accept = [](const wxString& line) { return line.StartsWith("ORDERS"); };
    StepLog progress;
    // Steps 1 to 3 are shop, the first order and its first line; step 4, after the second line,
    // cancels.
    progress.cancelAtStep = 4;
    bool stopped = false;
    try {
        feedXml(&progress);
    } catch (const StopImportException& e) {
        stopped = true;
        EXPECT_TRUE(e.message.empty()) << "a cancel shows no box";
    }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(joined(progress.steps), "1 Skipping: shop\n1 order <-> ORDERS\n1 Skipping: line\n1 Skipping: line\n");
    // Logged are the first order and its two lines; the second order is never offered.
    EXPECT_EQ(factory.log.size(), 3u) << "nothing after the cancel";
}

TEST_F(RecordFeedersTest, DeepDocumentsAreWalkedWithoutDeepCalls)
{
    // One level below the depth limit, so loading is not refused; each a carries k set to its
    // depth.
    const int depth = maxXmlDepth - 1;
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a k=\"" + std::to_string(i) + "\">";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    const wxString file = writeFile("deep.xml", xml);
    ASSERT_TRUE(loadXml(file));
    wxTreeItemId innermost = frame->inputTree->GetRootItem();
    wxTreeItemId outermost;
    // Walks down one a per level, keeping the first a so the link can point at it.
    for (int i = 0; i < depth; ++i) {
        innermost = child(innermost, "a", false);
        if (i == 0)
            outermost = innermost;
    }
    nodeAt(innermost)->setMapping("A", false);
    nodeAt(child(innermost, "k", true))->setMapping("K", false);
    // A link at the innermost a to the outermost a's k, reaching across every level.
    auto* link = new NodeData(nodeAt(child(outermost, "k", true)));
    link->name = "top";
    link->setMapping("TOP", false);
    frame->inputTree->AppendItem(innermost, "top", -1, -1, link);
    EXPECT_EQ(feedXml(), 1);
    // K is the innermost value, depth - 1; TOP is the outermost, 0.
    EXPECT_EQ(joined(factory.log), "A:K=" + std::to_string(depth - 1) + ";TOP=0;\n");
}

TEST_F(RecordFeedersTest, DelimitedFieldsByPosition)
{
    struct Case
    {
        const char* content;   // the file at run time (analysed as people.csv)
        bool namesLine;
        const char* records;
        const char* why;
    };
    const Case cases[] = {
        {"id,name,qty\n1,Ann,10\n2,Bob,20\n", true, "P:ID=1;NAME=Ann;QTY=10;\nP:ID=2;NAME=Bob;QTY=20;\n",
         "the names line is never imported"},
        {"id,name,qty\n1,Ann,10\n", false, "P:ID=id;NAME=name;QTY=qty;\nP:ID=1;NAME=Ann;QTY=10;\n",
         "without the setting the first line is a record"},
        {"id,name,qty\n1,Ann\n2\n", true, "P:ID=1;NAME=Ann;QTY=[null];\nP:ID=2;NAME=[null];QTY=[null];\n",
         "columns without a field are NULL"},
        {"id,name,qty\n1,Ann,10,extra,more\n", true, "P:ID=1;NAME=Ann;QTY=10;\n", "extra fields are ignored"},
    };
    // The tree is analysed once from this content; each case rewrites the file before its run, so
    // fields are matched by position.
    const wxString file = writeFile("p.csv", "id,name,qty\n1,Ann,10\n");
    ASSERT_TRUE(loadCsv(file));
    map("p", "P");
    map("p/id", "ID", true);
    map("p/name", "NAME");
    map("p/qty", "QTY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeFile("p.csv", c.content);
        // The setting is read at run time: with "1" the first line is skipped as names.
        frame->settings.set("firstlinecolnames", c.namesLine ? "1" : "0");
        // Cleared so each case logs only its own records through new processors.
        factory.log.clear();
        processors.clear();
        int expected = 0;
        frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected, nullptr);
        frame->importCsvFile(processors, nullptr);
        EXPECT_EQ(joined(factory.log), c.records);
    }
}

TEST_F(RecordFeedersTest, RefusedFlatRecordsMoveNothingButSeeCancel)
{
    ASSERT_TRUE(loadCsv(runData("people.csv")));
    map("people", "P");
    map("people/id", "ID", true);
    // Only the record with ID 2 is refused.
    factory.accept = [](const wxString& line) { return line != "P:ID=2;"; };
    int expected = 0;
    frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected, nullptr);
    StepLog progress;
    // people.csv has four records; three are taken.
    EXPECT_EQ(frame->importCsvFile(processors, &progress), 3);
    // One step per record; the refused second record steps with count 0.
    EXPECT_EQ(joined(progress.steps), "1 Importing file into table: P\n0 Importing file into table: P\n"
                                      "1 Importing file into table: P\n1 Importing file into table: P\n");

    // Every record refused: the cancel is still seen at the next record.
    factory.accept = [](const wxString&) { return false; };
    factory.log.clear();
    StepLog cancelling;
    // The first record steps once; the second step cancels and the run stops.
    cancelling.cancelAtStep = 2;
    EXPECT_THROW(frame->importCsvFile(processors, &cancelling), StopImportException);
    // Both refused records were offered before the stop.
    EXPECT_EQ(factory.log.size(), 2u);
}

TEST_F(RecordFeedersTest, UnmappedFlatTableFeedsNothing)
{
    ASSERT_TRUE(loadCsv(runData("people.csv")));
    map("people/id", "ID", true);   // a column, but not the table
    int expected = 0;
    frame->createProcessors(processors, factory, frame->inputTree->GetRootItem(), expected, nullptr);
    // No processor is made for a table that is not mapped, even when one of its columns is.
    EXPECT_TRUE(processors.empty());
    // With no processor the file is not read and no record is fed.
    EXPECT_EQ(frame->importCsvFile(processors, nullptr), 0);
    EXPECT_TRUE(factory.log.empty());
}
