// What an input item shows and what the mapping commands decide from names.
#include "gui/InputTreePresentation.h"

#include "core/NodeData.h"
#include "core/ShownText.h"
#include "core/TreeIcons.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_str() << '"';
}

namespace {

// Every test field shares these formats and an empty last argument; only its name varies.
std::unique_ptr<NodeData> field(const wxString& name)
{
    return std::make_unique<NodeData>(name, false, false, "%Y-%m-%d", "%H:%M:%S",
                                      "%Y-%m-%dT%H:%M:%S", "");
}

// A node that saw `values` (an integer column when they are numbers).
std::unique_ptr<NodeData> sampled(const wxString& name, std::initializer_list<const char*> values)
{
    // Each sample is given to the node in turn, so the node's type and null count follow from
    // these values alone.
    auto node = field(name);
    for (const char* v : values)
        node->addSample(v);
    return node;
}

} // namespace

TEST(InputItemText, ColumnsAlignedForEveryKindOfNode)
{
    // The table's 8 records are the base a field's nulls share is taken against.
    auto table = field("ORDERS");
    table->records = 8;
    auto full = sampled("qty", {"1", "2", "3", "4", "5", "6", "7", "8"});
    // 7 samples against 8 records leaves one missing: 1 / 8 = 12.50%.
    auto sparse = sampled("price", {"1", "2", "3", "4", "5", "6", "7"}); // 7 of 8
    auto master = field("ORDER_NO");
    // A link is built from its master node; the master's name is what the link's third column
    // shows.
    auto link = std::make_unique<NodeData>(master.get());
    link->name = "order_ref";
    // A link with no master, for the empty third column.
    auto orphanLink = std::make_unique<NodeData>(nullptr);
    orphanLink->name = "lost";
    auto value = field("source");
    value->type = NodeKind::VirtualValue;
    value->virtualValue = "import 7";
    auto nullColumn = field("nothing");
    nullColumn->type = NodeKind::VirtualNull;
    auto leftOut = field("skipped");
    leftOut->type = NodeKind::VirtualNone;
    // A name holding printf placeholders, to prove the name is copied as text and not used as a
    // format.
    auto percent = sampled("%d%s", {"a", "b", "c", "d", "e", "f", "g", "h"});

    struct Case
    {
        const char* why;
        const NodeData* node;
        bool hasChildren;
        int longest;
        wxString expected;
    };
    // The name is padded to longest + 2 and the kind to 16, each followed by one space; with
    // longest 8, "ORDERS" fills 10 characters and a space, so the kind starts at the 12th
    // character, and a name longer than its width pushes the kind right by that much.
    const Case cases[] = {
        {"a table: name to longest+2, TABLE to 16, then its records", table.get(), true, 8,
         "ORDERS     TABLE            8 records"},
        {"a field never null says NOT NULL", full.get(), false, 8,
         "qty        integer          NOT NULL"},
        {"a field missing in one of 8 records shows its share with two decimals", sparse.get(),
         false, 8, "price      integer          12.50% nulls"},
        {"a name longer than the column pushes the rest right", full.get(), false, 1,
         "qty integer          NOT NULL"},
        {"a link names its master node", link.get(), false, 8,
         "order_ref  [virtual]        [link: ORDER_NO]"},
        {"a link without a master has an empty third column", orphanLink.get(), false, 8,
         "lost       [virtual]        "},
        {"a fixed value shows the value", value.get(), false, 8,
         "source     [virtual]        import 7"},
        {"a NULL column has nothing more to say", nullColumn.get(), false, 8,
         "nothing    [virtual]        "},
        {"a left-out column neither", leftOut.get(), false, 8, "skipped    [virtual]        "},
        {"placeholders in a name stay text", percent.get(), false, 2,
         "%d%s varchar(1)       NOT NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The table is passed with every case as the source of the record count a field's nulls
        // are measured against.
        EXPECT_EQ(inputItemText(*c.node, table.get(), c.hasChildren, c.longest), c.expected);
    }
}

// GTK ends an item's text at a NUL: a heading "ci<NUL>ty" showed as "ci",
// its type and nulls hidden. Each NUL shows as the mark, one character for
// one, so the columns stay aligned; the node keeps its name.
TEST(InputItemText, ANulShowsAsItsMarkAndTheRestStays)
{
    // A string of one NUL character, and below it the one-character mark it is shown as.
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    auto table = field("T" + nul);
    table->records = 2;
    // The name "ci", NUL, "ty" is 5 characters; with longest 7 it pads to 9 plus a space, which
    // holds only because the NUL shows as one mark and not as nothing.
    auto heading = sampled("ci" + nul + "ty", {"1", "2"});
    auto value = field("v");
    value->type = NodeKind::VirtualValue;
    value->virtualValue = "x" + nul + "y";
    struct Case
    {
        const char* why;
        const NodeData* node;
        bool hasChildren;
        wxString expected;
    };
    const Case cases[] = {
        {"a NUL inside a heading: the name whole, then its type and nulls", heading.get(), false,
         "ci" + mark + "ty     integer          NOT NULL"},
        {"a NUL in a table's name", table.get(), true, "T" + mark + "        TABLE            2 records"},
        {"a NUL in a fixed value", value.get(), false, "v         [virtual]        x" + mark + "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(inputItemText(*c.node, table.get(), c.hasChildren, 7), c.expected);
    }
    // The node's own name keeps its NUL; only the text shown is changed.
    EXPECT_EQ(heading->name, "ci" + nul + "ty") << "only the shown text is marked";
}

TEST(InputItemIcon, ChosenByShapeKindAndKey)
{
    auto plain = field("a");
    auto key = field("k");
    key->setPrimaryKey(true);
    auto linkKey = std::make_unique<NodeData>(plain.get());
    linkKey->setPrimaryKey(true);
    auto value = field("v");
    value->type = NodeKind::VirtualValue;
    auto none = field("n");
    none->type = NodeKind::VirtualNone;
    auto nullNode = field("z");
    nullNode->type = NodeKind::VirtualNull;

    struct Case
    {
        const char* why;
        const NodeData* node;
        bool hasChildren;
        int icon;
    };
    // Having children decides table before anything else, and a link wins over a key; the three
    // virtual kinds share one icon.
    const Case cases[] = {
        {"an item without a node", nullptr, true, treeIconRoot},
        {"an item with children is a table, even a keyed one", key.get(), true, treeIconTable},
        {"a plain field", plain.get(), false, treeIconField},
        {"a key field", key.get(), false, treeIconKey},
        {"a keyed link shows the link, not the key", linkKey.get(), false, treeIconLink},
        {"a fixed value", value.get(), false, treeIconVirtual},
        {"a left-out column", none.get(), false, treeIconVirtual},
        {"a NULL column", nullNode.get(), false, treeIconVirtual},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(inputItemIcon(c.node, c.hasChildren), c.icon);
    }
}

TEST(NameMatching, CaseCountsOnlyWhenAsked)
{
    // "Customers" and "customers" both appear, at 1 and 2, so a case-sensitive search and a folded
    // one give different indexes.
    const std::vector<wxString> names = {"ORDERS", "Customers", "customers", "ID"};
    struct Case
    {
        const char* why;
        const char* name;
        bool caseSensitive;
        int index;
    };
    // With case the exact spelling is found even though a folded match comes earlier; without case
    // the first folded match, index 1, is returned; no match gives -1.
    const Case cases[] = {
        {"exact spelling matches with case", "Customers", true, 1},
        {"the exact twin is found, not the first fold", "customers", true, 2},
        {"other case does not match with case", "orders", true, -1},
        {"without case the first folded match wins", "CUSTOMERS", false, 1},
        {"without case lower matches upper", "id", false, 3},
        {"a prefix is no match", "ORDER", false, -1},
        {"an empty name matches nothing", "", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(findMatchingName(names, c.name, c.caseSensitive), c.index);
    }
}

TEST(NameMatching, CaseIsFoldedBeyondAscii)
{
    // Upper-case names with an umlaut and accents, to check that folding covers more than ASCII.
    const std::vector<wxString> names = {L"ORDERS", L"L\u00c4NGE", L"\u00c9T\u00c9"};
    struct Case
    {
        const char* why;
        const wchar_t* name;
        bool caseSensitive;
        int index;
    };
    // Folding maps a capital with an accent to its small form but never strips the accent, so
    // "LANGE" does not match the name with an umlaut.
    const Case cases[] = {
        {"an umlaut folds without case", L"l\u00e4nge", false, 1},
        {"accents fold without case", L"\u00e9t\u00e9", false, 2},
        {"with case they stay apart", L"l\u00e4nge", true, -1},
        {"an accent is not case", L"LANGE", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(findMatchingName(names, c.name, c.caseSensitive), c.index);
    }
}

TEST(VirtualColumnName, FirstFreeNumberByExactName)
{
    struct Case
    {
        const char* why;
        std::vector<wxString> taken;
        const char* expected;
    };
    // The number starts at 1 and the first free one is taken whatever the order of the taken
    // names; a taken name blocks only when spelt exactly, case included.
    const Case cases[] = {
        {"nothing taken", {}, "Virtual1"},
        {"a gap is filled", {"Virtual1", "Virtual3"}, "Virtual2"},
        {"other case does not block", {"virtual1", "VIRTUAL1"}, "Virtual1"},
        {"a run is passed", {"Virtual2", "Virtual1", "Virtual3"}, "Virtual4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(nextVirtualColumnName(c.taken), c.expected);
    }
}

TEST(MismatchReport, LinesNameWhatVanished)
{
    // Each line ends in a newline, so lines can be joined one after another into one report.
    EXPECT_EQ(missingTableLine("Customers"), "Table: Customers\n");
    EXPECT_EQ(missingColumnLine("ORDERS", "Amount"), "Column: ORDERS.Amount\n");
}
