/*
 * Exercises RecordValues, the store of one record's texts keyed by NodeData pointer, where a
 * record may chain to a parent record. getValue and findValue look a node up in the record and
 * then in its parents, answer virtual nodes from the node itself, and follow link nodes to their
 * target. setValue refuses a second node mapped to a dbName already used in the same record,
 * comparing names exactly. Iteration lists only the record's own entries, in the order they were
 * set, and numberText is checked for how it swaps a node's decimal separator.
 */
#include "core/NodeData.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An empty dbName leaves the node unmapped. The date and time formats are fixed because only texts
// are stored here, while the decimal separator can be set for numberText.
std::unique_ptr<NodeData> node(const wxString& name, const wxString& dbName = wxString(),
                               const wxString& decsep = ".")
{
    auto n = std::make_unique<NodeData>(name, false, false, "%Y-%m-%d", "%H:%M:%S",
                                        "%Y-%m-%d %H:%M:%S", decsep);
    n->dbName = dbName;
    return n;
}

// Every virtual node is unmapped and named v, so storing texts for several of them never trips the
// same-column check.
std::unique_ptr<NodeData> virtualNode(NodeKind kind, const wxString& value = wxString())
{
    auto n = node("v");
    n->type = kind;
    n->virtualValue = value;
    return n;
}

} // namespace

// A three-level chain: order (grandparent) > line (parent) > detail (self).
TEST(RecordValuesGetValue, LooksUpByKindAlongTheChain)
{
    auto orderTable = node("order", "ORDERS");
    auto orderNo = node("no", "ORDER_NO");
    auto lineNo = node("line", "LINE_NO");
    auto qty = node("qty", "QTY");
    auto missing = node("missing", "MISSING");
    auto fixedValue = virtualNode(NodeKind::VirtualValue, "fixed");
    auto alwaysNull = virtualNode(NodeKind::VirtualNull);
    auto excluded = virtualNode(NodeKind::VirtualNone);
    // A NodeData built from another node's pointer links to that node. masterLink points at the
    // grandparent's order number, elementText at the table node whose element text is stored,
    // linkToLink at another link, and dangling at nothing.
    auto masterLink = std::make_unique<NodeData>(orderNo.get());
    auto elementText = std::make_unique<NodeData>(orderTable.get());
    auto linkToLink = std::make_unique<NodeData>(masterLink.get());
    auto dangling = std::make_unique<NodeData>(nullptr);

    // The grandparent holds the order number and the order table's element text, the parent holds
    // the line number, and self holds the quantity.
    RecordValues grandparent;
    grandparent.setValue(orderNo.get(), "A-1");
    grandparent.setElementText(orderTable.get(), "order text");
    RecordValues parent(&grandparent);
    parent.setValue(lineNo.get(), "7");
    RecordValues self(&parent);
    self.setValue(qty.get(), "3");
    // Stored texts never answer for virtual NULL and None columns.
    self.setValue(alwaysNull.get(), "stored");
    self.setValue(excluded.get(), "stored");
    self.setValue(fixedValue.get(), "stored");

    const struct {
        const char* what;
        const NodeData* node;
        bool found;
        const char* text;
    } cases[] = {
        { "field in the record itself", qty.get(), true, "3" },
        { "field in the parent", lineNo.get(), true, "7" },
        { "field in the grandparent", orderNo.get(), true, "A-1" },
        { "field nowhere in the chain", missing.get(), false, "" },
        { "virtual value, not the stored text", fixedValue.get(), true, "fixed" },
        { "virtual NULL", alwaysNull.get(), false, "" },
        { "virtual None", excluded.get(), false, "" },
        { "link to a master two levels up", masterLink.get(), true, "A-1" },
        { "link to the table node: the element text", elementText.get(), true, "order text" },
        { "link to a link", linkToLink.get(), true, "A-1" },
        { "link without a target", dangling.get(), false, "" },
    };
    for (const auto& c : cases) {
        // out starts as a marker so that a miss can be shown to leave it untouched.
        wxString out = "untouched";
        EXPECT_EQ(self.getValue(c.node, out), c.found) << c.what;
        EXPECT_EQ(out, c.found ? wxString(c.text) : wxString("untouched")) << c.what;
    }
}

// No entries are stored, yet a VirtualValue node still answers with its own value, while
// VirtualNull answers nothing.
TEST(RecordValuesGetValue, EmptyRecordAnswersOnlyVirtualValues)
{
    auto field = node("f");
    auto fixedValue = virtualNode(NodeKind::VirtualValue, "x");
    auto alwaysNull = virtualNode(NodeKind::VirtualNull);
    RecordValues record;
    wxString out;
    EXPECT_FALSE(record.getValue(field.get(), out));
    EXPECT_FALSE(record.getValue(alwaysNull.get(), out));
    ASSERT_TRUE(record.getValue(fixedValue.get(), out));
    EXPECT_EQ(out, "x");
}

TEST(RecordValuesSetValue, SameColumnTwiceStopsTheRunWithItsName)
{
    auto first = node("a", "ID");
    auto second = node("b", "ID");
    RecordValues record;
    record.setValue(first.get(), "1");
    try {
        record.setValue(second.get(), "2");
        FAIL() << "a second node mapped to ID was accepted";
    } catch (const StopImportException& e) {
        // The message names the dbName the two nodes share.
        EXPECT_EQ(e.message, "Same column mapped twice (ID).");
    }
    // The refused value left the record as it was.
    EXPECT_EQ(record.size(), 1u);
    wxString out;
    // The refused node has no entry of its own.
    EXPECT_FALSE(record.getValue(second.get(), out));
}

TEST(RecordValuesSetValue, MappedNodeSetTwiceStopsTheRun)
{
    auto n = node("a", "ID");
    RecordValues record;
    record.setValue(n.get(), "1");
    // A mapped node set again counts as its own column twice, unlike an unmapped node, which is
    // tested below.
    EXPECT_THROW(record.setValue(n.get(), "2"), StopImportException);
}

TEST(RecordValuesSetValue, NamesDifferingInCaseAreDifferentColumns)
{
    auto lower = node("a", "Id");
    auto upper = node("b", "ID");
    RecordValues record;
    record.setValue(lower.get(), "1");
    // Id and ID are kept apart because names compare exactly.
    EXPECT_NO_THROW(record.setValue(upper.get(), "2"));
    EXPECT_EQ(record.size(), 2u);
}

TEST(RecordValuesSetValue, UnmappedNodeKeepsItsFirstText)
{
    auto n = node("a");
    RecordValues record;
    record.setValue(n.get(), "first");
    // An unmapped node set again keeps its first text and raises no error.
    EXPECT_NO_THROW(record.setValue(n.get(), "second"));
    wxString out;
    ASSERT_TRUE(record.getValue(n.get(), out));
    EXPECT_EQ(out, "first");
}

TEST(RecordValuesSetValue, SameNameInTheParentIsNoDuplicate)
{
    auto master = node("a", "ID");
    auto detail = node("b", "ID");
    RecordValues parent;
    parent.setValue(master.get(), "1");
    RecordValues child(&parent);
    // The check covers only the record's own entries; the parent's ID does not count.
    EXPECT_NO_THROW(child.setValue(detail.get(), "2"));
}

// A column named like its own table: the element text stored under the
// table node must not count as that column.
TEST(RecordValuesSetValue, ElementTextIsNoColumnOfTheTable)
{
    auto table = node("item", "ITEM");
    auto column = node("item_name", "ITEM");
    RecordValues record;
    record.setElementText(table.get(), "text");
    // The table node shares the dbName ITEM with this column, but its element text is not a column
    // entry.
    EXPECT_NO_THROW(record.setValue(column.get(), "value"));
    wxString out;
    ASSERT_TRUE(record.getValue(column.get(), out));
    EXPECT_EQ(out, "value");
}

TEST(RecordValuesSetValue, TextsStayAsReadWhateverTheSeparator)
{
    auto n = node("name", "NAME", ",");
    auto date = node("d", "D", ",");
    RecordValues record;
    // setValue stores texts as given; the node's separator matters only to numberText.
    record.setValue(n.get(), "Smith, John");
    record.setValue(date.get(), "12,05,2020");
    wxString out;
    ASSERT_TRUE(record.getValue(n.get(), out));
    EXPECT_EQ(out, "Smith, John");
    ASSERT_TRUE(record.getValue(date.get(), out));
    EXPECT_EQ(out, "12,05,2020");
}

// Records of many columns keep their names another way than short ones;
// the rules must not change with the width.
TEST(RecordValuesSetValue, SameColumnTestHoldsForEveryWidth)
{
    // The widths run from one to 120, with three neighbouring widths in the middle, so each rule
    // is checked at several sizes.
    for (size_t width : {size_t(1), size_t(5), size_t(24), size_t(25), size_t(26), size_t(120)}) {
        SCOPED_TRACE(testing::Message() << width << " mapped columns");
        // Names sharing prefixes ("C1", "C10", "C100") so that only whole
        // names match.
        std::vector<std::unique_ptr<NodeData>> nodes;
        for (size_t i = 0; i < width; ++i)
            nodes.push_back(node(wxString::Format("f%zu", i), wxString::Format("C%zu", i + 1)));
        // This table node is also named C1. Its element text must not make C1 a used column, yet
        // the first case still finds C1 used by nodes[0].
        auto table = node("t", "C1");
        auto unmapped = node("u");
        RecordValues record;
        record.setElementText(table.get(), "element");
        for (size_t i = 0; i < width; ++i)
            ASSERT_NO_THROW(record.setValue(nodes[i].get(), wxString::Format("v%zu", i)));
        record.setValue(unmapped.get(), "first");
        record.setValue(unmapped.get(), "second");
        // The count is width columns, plus one element text, plus one entry for the unmapped node,
        // whose second text was dropped.
        ASSERT_EQ(record.size(), width + 2);

        const struct {
            const char* why;
            wxString name;
            bool duplicate;
        } cases[] = {
            {"the first column's name", "C1", true},
            {"the last column's name", wxString::Format("C%zu", width), true},
            {"a name one past the last", wxString::Format("C%zu", width + 1), false},
            {"a prefix of a used name", "C", false},
            {"a used name in another case", "c1", false},
        };
        for (const auto& c : cases) {
            auto extra = node("x", c.name);
            if (c.duplicate) {
                EXPECT_THROW(record.setValue(extra.get(), "x"), StopImportException) << c.why;
                EXPECT_EQ(record.size(), width + 2) << c.why << ": the refused value was kept";
            } else {
                // Accepted names go into a fresh record holding only the mapped columns, so record
                // keeps its width + 2 entries for the checks that follow.
                RecordValues copy;
                for (size_t i = 0; i < width; ++i)
                    copy.setValue(nodes[i].get(), "v");
                EXPECT_NO_THROW(copy.setValue(extra.get(), "x")) << c.why;
            }
        }
        // A mapped node set again is its own column twice.
        EXPECT_THROW(record.setValue(nodes[width / 2].get(), "again"), StopImportException);

        // Every text is found, read in any order, and the first text of the
        // unmapped node stayed.
        wxString out;
        for (size_t k = 0; k < width; ++k) {
            // Since 7 shares no factor with any width tested, k * 7 + 3 modulo width visits every
            // index once, in a scrambled order; for width 5 the order is 3, 0, 2, 4, 1.
            const size_t i = (k * 7 + 3) % width;
            ASSERT_TRUE(record.getValue(nodes[i].get(), out)) << "column " << i;
            EXPECT_EQ(out, wxString::Format("v%zu", i)) << "column " << i;
        }
        // The loop counts down from width - 1 to 0, so findValue is also checked in reverse order.
        for (size_t i = width; i-- > 0;) {
            const wxString* text = record.findValue(nodes[i].get());
            ASSERT_NE(text, nullptr) << "column " << i;
            EXPECT_EQ(*text, wxString::Format("v%zu", i)) << "column " << i;
        }
        ASSERT_TRUE(record.getValue(unmapped.get(), out));
        EXPECT_EQ(out, "first");
        // The table node still reads its element text alongside a column named C1.
        ASSERT_TRUE(record.getValue(table.get(), out));
        EXPECT_EQ(out, "element");
    }
}

// findValue answers as getValue does, without the copy.
TEST(RecordValuesGetValue, FindValueAgreesWithGetValue)
{
    auto master = node("m", "M");
    auto own = node("o", "O");
    auto absent = node("a", "A");
    auto fixedValue = virtualNode(NodeKind::VirtualValue, "fixed");
    auto alwaysNull = virtualNode(NodeKind::VirtualNull);
    auto link = std::make_unique<NodeData>(master.get());
    RecordValues parent;
    parent.setValue(master.get(), "master");
    RecordValues record(&parent);
    record.setValue(own.get(), "own");
    // A null node is among them, and getValue and findValue must agree on it too.
    const NodeData* nodes[] = {master.get(), own.get(), absent.get(), fixedValue.get(),
                               alwaysNull.get(), link.get(), nullptr};
    for (const NodeData* n : nodes) {
        wxString out;
        const bool found = record.getValue(n, out);
        const wxString* text = record.findValue(n);
        EXPECT_EQ(text != nullptr, found) << (n ? n->name : wxString("null node"));
        // The texts are compared only when both calls found the node.
        if (text && found) {
            EXPECT_EQ(*text, out) << n->name;
        }
    }
}

TEST(RecordValuesIteration, ListsOwnEntriesInTheOrderSet)
{
    auto b = node("b");
    auto a = node("a");
    auto inParent = node("p");
    RecordValues parent;
    parent.setValue(inParent.get(), "p");
    RecordValues record(&parent);
    record.setValue(b.get(), "1");
    record.setValue(a.get(), "2");
    std::vector<NodeData*> seen;
    // Each entry's first member is the node it belongs to.
    for (const auto& entry : record)
        seen.push_back(entry.first);
    // Entries come in the order they were set, not in name order, and the parent's entry is not
    // listed.
    EXPECT_EQ(seen, (std::vector<NodeData*>{ b.get(), a.get() }));
}

TEST(NumberText, ReplacesTheFirstSeparatorOnly)
{
    // numberText replaces only the first occurrence of the node's separator with a dot, so 1,234,5
    // becomes 1.234,5. A dot or empty separator leaves the text alone, a multi-character separator
    // is replaced whole, and a null node returns the text unchanged.
    const struct {
        const char* separator;
        const char* text;
        const char* expected;
    } cases[] = {
        { ",", "1,5", "1.5" },
        { ",", "1,234,5", "1.234,5" },
        { ",", "1.5", "1.5" },
        { ".", "1,5", "1,5" },
        { "", "1,5", "1,5" },
        { "dec", "1dec5", "1.5" },
    };
    for (const auto& c : cases) {
        auto n = node("n", "N", c.separator);
        EXPECT_EQ(numberText(c.text, n.get()), c.expected) << c.separator << " " << c.text;
    }
    EXPECT_EQ(numberText("1,5", nullptr), "1,5");
}
