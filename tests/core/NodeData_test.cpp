/*
 * Tests NodeData's column estimation. It checks the SQL type text getTypeText gives for lists of
 * sample values, and how record and null counts, lengths and kept samples grow. It covers how
 * setMapping and the primary key behave on virtual and link nodes, how link chains resolve,
 * including looping ones, and how getNullPercentage relates a column's nulls and missing values to
 * a table node's record count. field builds a node with fixed formats and a chosen separator, and
 * fed fills one with values in order.
 */
#include "core/NodeData.h"

#include <gtest/gtest.h>
#include <wx/intl.h>

#include <initializer_list>
#include <memory>

namespace {

std::unique_ptr<NodeData> field(const wxString& decsep = ".", bool emptyAsNull = false)
{
    // The wizard's default formats.
    return std::make_unique<NodeData>("col", emptyAsNull, false, "%Y-%m-%d   ",
                                      "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S", decsep);
}

// Values are added in the order given, so cases can depend on which value comes first.
std::unique_ptr<NodeData> fed(std::initializer_list<const wchar_t*> values, const wxString& decsep = ".")
{
    auto node = field(decsep);
    for (const wchar_t* v : values)
        node->addSample(v);
    return node;
}

} // namespace

TEST(NodeDataTypeEstimation, ValueListsGiveTypes)
{
    const struct {
        std::initializer_list<const wchar_t*> values;
        const char* type;
    } cases[] = {
        { { L"1", L"2", L"-3" }, "integer" },
        { { L"2147483647", L"-2147483647" }, "integer" },
        { { L"2147483648" }, "bigint" },
        { { L"-2147483648" }, "bigint" },
        { { L"9223372036854775807", L"-9223372036854775808" }, "bigint" },
        // Beyond what bigint holds: text, never bigint.
        { { L"9223372036854775808" }, "varchar(19)" },
        { { L"1", L"2.5", L"3.25" }, "decimal(18,2)" },
        { { L"1", L"2.5", L"x" }, "varchar(3)" },
        { { L"x", L"1", L"2" }, "varchar(1)" },
        { { L"  42" }, "integer" },
        { { L"42 " }, "varchar(3)" },
        { { L"12345678901234567.25" }, "double precision" },
        { { L"1234567890123456.25" }, "decimal(18,2)" },
        // The bound applies to integers seen before the first decimal value...
        { { L"12345678901234567", L"0.25" }, "double precision" },
        // ...and a value equal to it does not fit either.
        { { L"100000000000000000.5" }, "double precision" },
        { { L"99999999999999999.5" }, "decimal(18,1)" },
        { { L"9999999999999999.5", L"1.25" }, "decimal(18,2)" },
        { { L"0.123456789012345678" }, "double precision" },
        // Forms the C conversion takes but that are no decimal numbers.
        { { L"nan" }, "varchar(3)" },
        { { L"inf" }, "varchar(3)" },
        { { L"Infinity" }, "varchar(8)" },
        { { L"0x10" }, "varchar(4)" },
        { { L"1e3" }, "varchar(3)" },
        { { L"-" }, "varchar(1)" },
        { { L"." }, "varchar(1)" },
        { { L"1.2.3" }, "varchar(5)" },
        { { L"2020-01-31" }, "date" },
        { { L"2020-01-31 and more" }, "date" },
        { { L"2020-01-31T10:20:30" }, "timestamp" },
        { { L"10:20:30" }, "time" },
        { { L"2020-01-31", L"10:20:30" }, "varchar(10)" },
        { { L"   ", L"" }, "varchar(1)" },
    };
    // The list of values is printed with any failure.
    for (const auto& c : cases) {
        auto node = fed(c.values);
        wxString list;
        for (const wchar_t* v : c.values)
            list << "'" << v << "' ";
        EXPECT_EQ(node->getTypeText(true).utf8_string(), c.type) << list;
        // For plain columns the flag makes no difference. Virtual and link nodes below differ.
        EXPECT_EQ(node->getTypeText(false).utf8_string(), c.type) << list;
    }
}

TEST(NodeDataTypeEstimation, NotNumericIsFinal)
{
    auto node = fed({ L"1", L"2.5", L"3.25" });
    EXPECT_EQ(node->decimals, 2);
    node->addSample("x");
    node->addSample("4");
    // Once non-numeric, a later number does not restore it, and the varchar length still counts
    // "3.25".
    EXPECT_EQ(node->decimals, -1);
    EXPECT_EQ(node->getTypeText(true), "varchar(4)");
}

TEST(NodeDataTypeEstimation, AlternativeDecimalSeparator)
{
    auto node = fed({ L"1,5" }, ",");
    EXPECT_EQ(node->decimals, 1);
    node->addSample("2.25"); // a point stays a point
    // With "," as separator, "1,5" gives 1 decimal, and "2.25" is still accepted, raising the
    // scale to 2.
    EXPECT_EQ(node->getTypeText(true), "decimal(18,2)");
    EXPECT_EQ(fed({ L"1,5" }, "")->getTypeText(true), "varchar(3)") << "empty separator replaces nothing";
}

TEST(NodeDataTypeEstimation, EmptyFormatMatchesNothing)
{
    auto node = std::make_unique<NodeData>("c", false, false, "", "", "", ".");
    node->addSample("abc");
    // An empty date format never matches, so "abc" is not taken for a date.
    EXPECT_FALSE(node->mayBeDate);
    EXPECT_EQ(node->getTypeText(true), "varchar(3)");
}

TEST(NodeDataTypeEstimation, UnknownPlaceholderInFormatMatchesNothing)
{
    auto node = std::make_unique<NodeData>("c", false, false, "%Q", "%Q", "%Q", ".");
    node->addSample("12");
    // A format with an unknown placeholder matches nothing, so "12" stays an integer.
    EXPECT_EQ(node->getTypeText(true), "integer");
}

TEST(NodeDataTypeEstimation, LongTextIsABlobAndVirtualValueNeverVarcharZero)
{
    auto node = field();
    node->addSample(wxString('a', 32765));
    EXPECT_EQ(node->getTypeText(true), "varchar(32765)");
    node->addSample(wxString('a', 32766));
    // 32765 is the longest varchar. One character more turns the column into a text blob.
    EXPECT_EQ(node->getTypeText(true), "blob sub_type text");

    NodeData virtualNode(nullptr);
    virtualNode.type = NodeKind::VirtualValue;
    // A virtual value is sized by virtualValue, never below 1. The untyped text shows "[virtual]".
    EXPECT_EQ(virtualNode.getTypeText(true), "varchar(1)");
    virtualNode.virtualValue = "abcd";
    EXPECT_EQ(virtualNode.getTypeText(true), "varchar(4)");
    EXPECT_EQ(virtualNode.getTypeText(false), "[virtual]");
    virtualNode.type = NodeKind::VirtualNull;
    EXPECT_EQ(virtualNode.getTypeText(true), "varchar(1)");
}

TEST(NodeDataStatistics, CountsLengthsAndSamples)
{
    auto node = field();
    node->addSample("ab  ");
    node->addSample("   ");
    // The blank-only value counts as a record and as a null.
    EXPECT_EQ(node->records, 2);
    EXPECT_EQ(node->nulls, 1);
    EXPECT_EQ(node->getMinLength(), 2u) << "trailing blanks do not count for the shortest";
    EXPECT_EQ(node->getMaxLength(), 4u) << "but do for the longest";

    node->addSample(wxString('x', 150));
    ASSERT_EQ(node->getSamples().size(), 2u);
    // Kept samples are cut to 100 characters, while the 150-character value still sets the maximum
    // length. The blank value is not kept as a sample.
    EXPECT_EQ(node->getSamples()[1].length(), 100u);
    EXPECT_EQ(node->getMaxLength(), 150u);
    for (int i = 0; i < 30; ++i)
        node->addSample(wxString::Format("v%d", i));
    // Samples are capped at 20 while records keep counting: 2 + 1 + 30 = 33.
    EXPECT_EQ(node->getSamples().size(), 20u);
    EXPECT_EQ(node->records, 33);
}

TEST(NodeDataStatistics, AllBlankColumn)
{
    auto node = fed({ L"", L" ", L"\t" });
    EXPECT_EQ(node->records, 3);
    // Every value is blank, so nulls equal records, the maximum length is 0, no samples are kept,
    // and the type falls back to varchar(1).
    EXPECT_EQ(node->nulls, 3);
    EXPECT_EQ(node->getMaxLength(), 0u);
    EXPECT_TRUE(node->getSamples().empty());
    EXPECT_EQ(node->getTypeText(true), "varchar(1)");
}

TEST(NodeDataMapping, NoneClearsAndVirtualNodesHaveNoKey)
{
    auto node = field();
    node->setMapping("CUSTOMER_ID", true);
    EXPECT_EQ(node->getDbName(), "CUSTOMER_ID");
    EXPECT_TRUE(node->isPrimaryKey());
    // The translated "[none]" clears both the database name and the key.
    node->setMapping(_("[none]"), true);
    EXPECT_EQ(node->getDbName(), "");
    EXPECT_FALSE(node->isPrimaryKey());

    // Virtual kinds keep a name but refuse the primary key, whether set directly or through
    // setMapping.
    for (NodeKind kind : { NodeKind::VirtualNull, NodeKind::VirtualNone, NodeKind::VirtualValue }) {
        node->type = kind;
        node->setPrimaryKey(true);
        EXPECT_FALSE(node->isPrimaryKey());
        node->setMapping("X", true);
        EXPECT_EQ(node->getDbName(), "X");
        EXPECT_FALSE(node->isPrimaryKey());
    }
    // A node built from a target node is a link, and a link may be a primary key.
    NodeData link(node.get());
    link.setMapping("Y", true);
    EXPECT_TRUE(link.isPrimaryKey());
}

TEST(NodeDataLinks, ChainAnswersForItsLastTarget)
{
    auto target = fed({ L"12", L"345" });
    NodeData first(target.get());
    NodeData second(&first);
    // Lengths, samples and type come from the end of the chain. The untyped text wraps the type as
    // "[link: integer]".
    EXPECT_EQ(second.finalTarget(), target.get());
    EXPECT_EQ(second.getMinLength(), 2u);
    EXPECT_EQ(second.getMaxLength(), 3u);
    EXPECT_EQ(second.getSamples().size(), 2u);
    EXPECT_EQ(second.getTypeText(true), "integer");
    EXPECT_EQ(second.getTypeText(false), "[link: integer]");

    // A link without a target reports varchar(1), "[link]", length 0 and no samples.
    NodeData orphan(nullptr);
    EXPECT_EQ(orphan.getTypeText(true), "varchar(1)");
    EXPECT_EQ(orphan.getTypeText(false), "[link]");
    EXPECT_EQ(orphan.getMaxLength(), 0u);
    EXPECT_TRUE(orphan.getSamples().empty());
}

TEST(NodeDataLinks, LoopFromDamagedFileDoesNotHang)
{
    NodeData a(nullptr), b(nullptr), c(nullptr);
    a.masterNode = &b;
    b.masterNode = &c;
    c.masterNode = &a;
    // A cycle of three and a self-loop both resolve to nullptr instead of following masterNode
    // forever.
    EXPECT_EQ(a.finalTarget(), nullptr);
    EXPECT_EQ(a.getTypeText(false), "[link]");
    a.masterNode = &a;
    EXPECT_EQ(a.finalTarget(), nullptr);
}

TEST(NodeDataNullShare, TextAndNumericColumns)
{
    NodeData table("t", false, false, "", "", "", ".");
    // The table's record count is the denominator for every share below.
    table.records = 10;

    auto text = field(".", false);
    auto number = field(".", false);
    for (int i = 0; i < 8; ++i) {
        text->addSample("abc");
        number->addSample("5");
    }
    for (int i = 0; i < 2; ++i) {
        text->addSample("");
        number->addSample("");
    }
    // 2 empty values out of 10 records. In a text column they are nulls only when treatEmptyAsNull
    // is set, giving 0% then 20%.
    EXPECT_DOUBLE_EQ(text->getNullPercentage(&table), 0.0);
    text->treatEmptyAsNull = true;
    EXPECT_DOUBLE_EQ(text->getNullPercentage(&table), 20.0);
    // In a numeric column empty values count as nulls with or without the flag.
    EXPECT_DOUBLE_EQ(number->getNullPercentage(&table), 20.0);
    number->treatEmptyAsNull = true;
    EXPECT_DOUBLE_EQ(number->getNullPercentage(&table), 20.0);

    // No table node, or a table with no records, gives 0% rather than dividing by zero.
    EXPECT_DOUBLE_EQ(number->getNullPercentage(nullptr), 0.0);
    NodeData emptyTable("t", false, false, "", "", "", ".");
    EXPECT_DOUBLE_EQ(number->getNullPercentage(&emptyTable), 0.0);
}

TEST(NodeDataNullShare, MissingValuesCountAndShareIsClamped)
{
    NodeData table("t", false, false, "", "", "", ".");
    table.records = 4;
    auto sparse = fed({ L"a" });
    // One value for 4 records leaves 3 missing, 3 / 4 = 75%.
    EXPECT_DOUBLE_EQ(sparse->getNullPercentage(&table), 75.0);
    // An element repeated under one parent gives more values than records.
    auto repeated = fed({ L"a", L"b", L"c", L"d", L"e", L"f" });
    // Six values against 4 records would give a negative share, which is clamped to 0.
    EXPECT_DOUBLE_EQ(repeated->getNullPercentage(&table), 0.0);
}

TEST(NodeDataNullShare, LinkUsesItsTargetsStatistics)
{
    NodeData table("t", false, false, "", "", "", ".");
    table.records = 4;
    auto target = fed({ L"1", L"2", L"3", L"" });
    NodeData link(target.get());
    // The target has 1 empty value of 4 in a numeric column, so 25%. A link with no target counts
    // as entirely null.
    EXPECT_DOUBLE_EQ(link.getNullPercentage(&table), 25.0);
    NodeData orphan(nullptr);
    EXPECT_DOUBLE_EQ(orphan.getNullPercentage(&table), 100.0);
}
