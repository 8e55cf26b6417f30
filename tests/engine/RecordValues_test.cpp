#include "core/NodeData.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<NodeData> node(const wxString& name, const wxString& dbName = wxString(),
                               const wxString& decsep = ".")
{
    auto n = std::make_unique<NodeData>(name, false, false, "%Y-%m-%d", "%H:%M:%S",
                                        "%Y-%m-%d %H:%M:%S", decsep);
    n->dbName = dbName;
    return n;
}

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
    auto masterLink = std::make_unique<NodeData>(orderNo.get());
    auto elementText = std::make_unique<NodeData>(orderTable.get());
    auto linkToLink = std::make_unique<NodeData>(masterLink.get());
    auto dangling = std::make_unique<NodeData>(nullptr);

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
        wxString out = "untouched";
        EXPECT_EQ(self.getValue(c.node, out), c.found) << c.what;
        EXPECT_EQ(out, c.found ? wxString(c.text) : wxString("untouched")) << c.what;
    }
}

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
        EXPECT_EQ(e.message, "Same column mapped twice (ID).");
    }
    // The refused value left the record as it was.
    EXPECT_EQ(record.size(), 1u);
    wxString out;
    EXPECT_FALSE(record.getValue(second.get(), out));
}

TEST(RecordValuesSetValue, MappedNodeSetTwiceStopsTheRun)
{
    auto n = node("a", "ID");
    RecordValues record;
    record.setValue(n.get(), "1");
    EXPECT_THROW(record.setValue(n.get(), "2"), StopImportException);
}

TEST(RecordValuesSetValue, NamesDifferingInCaseAreDifferentColumns)
{
    auto lower = node("a", "Id");
    auto upper = node("b", "ID");
    RecordValues record;
    record.setValue(lower.get(), "1");
    EXPECT_NO_THROW(record.setValue(upper.get(), "2"));
    EXPECT_EQ(record.size(), 2u);
}

TEST(RecordValuesSetValue, UnmappedNodeKeepsItsFirstText)
{
    auto n = node("a");
    RecordValues record;
    record.setValue(n.get(), "first");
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
    record.setValue(n.get(), "Smith, John");
    record.setValue(date.get(), "12,05,2020");
    wxString out;
    ASSERT_TRUE(record.getValue(n.get(), out));
    EXPECT_EQ(out, "Smith, John");
    ASSERT_TRUE(record.getValue(date.get(), out));
    EXPECT_EQ(out, "12,05,2020");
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
    for (const auto& entry : record)
        seen.push_back(entry.first);
    EXPECT_EQ(seen, (std::vector<NodeData*>{ b.get(), a.get() }));
}

TEST(NumberText, ReplacesTheFirstSeparatorOnly)
{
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
