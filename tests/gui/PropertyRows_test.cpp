// Which rows the properties grid shows for a node, the NULLs row, and what
// an edit of a plain row does to the node.
#include "gui/PropertyRows.h"

#include "core/NodeData.h"
#include "core/ShownText.h"
#include "gui/DataSample.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Found by gtest through argument lookup, since wxString is in the global namespace; failed
// comparisons then show the text quoted as UTF-8 rather than as raw bytes.
inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_str() << '"';
}

namespace {

// Every node built here carries the same three formats and the comma separator, so a refused
// format edit can be checked against known values; the kind defaults to an input field.
std::unique_ptr<NodeData> node(const wxString& name, NodeKind kind = NodeKind::InputField)
{
    auto n = std::make_unique<NodeData>(name, true, false, "%Y-%m-%d", "%H:%M:%S",
                                        "%Y-%m-%dT%H:%M:%S", ",");
    n->type = kind;
    return n;
}

// Only the labels are kept, so a case checks which rows appear and in what order, not their
// values.
std::vector<wxString> labels(const std::vector<PropertyRow>& rows)
{
    std::vector<wxString> out;
    for (const PropertyRow& r : rows)
        out.push_back(r.label);
    return out;
}

// Returns the first row with that label, or null when none has it.
const PropertyRow* find(const std::vector<PropertyRow>& rows, const char* label)
{
    for (const PropertyRow& r : rows)
        if (r.label == label)
            return &r;
    return nullptr;
}

} // namespace

TEST(PropertyRows, EachKindOfNodeShowsItsRows)
{
    auto table = node("orders");
    table->dbName = "ORDERS";
    auto master = node("no");
    auto field = node("id");
    // A link is built from the node it points at; here the master is an input field.
    auto link = std::make_unique<NodeData>(master.get());
    link->name = "order_no";
    // A link built with no master stands for a link whose target is gone.
    auto orphan = std::make_unique<NodeData>(nullptr);
    orphan->name = "lost";
    auto value = node("src", NodeKind::VirtualValue);
    auto nul = node("nothing", NodeKind::VirtualNull);
    auto none = node("cmp", NodeKind::VirtualNone);

    using L = std::vector<wxString>;
    // The full row list of a plain input field, fifteen labels in the order the grid shows them.
    const L fieldRows = {"Input node name", "Estimated datatype", "Input length (min)",
                         "Input length (max)", "NULLs", "Firebird table", "Firebird column",
                         "Primary key", "Treat empty as...", "Trim strings", "Date format",
                         "Time format", "Timestamp format", "Decimal separator",
                         "Include when comparing"};
    struct Case
    {
        const char* why;
        const NodeData* node;
        bool isTable;
        L rows;
    };
    // Kinds differ only in a few rows: a link adds "Linked to" only when it has a target, the
    // three virtual kinds add "Virtual value", and VirtualNone drops "Include when comparing".
    const Case cases[] = {
        {"a table: four rows", table.get(), true,
         {"Input node name", "Estimated datatype", "Records", "Firebird table"}},
        {"an input field: fifteen rows", field.get(), false, fieldRows},
        {"a link with a target: nine rows", link.get(), false,
         {"Input node name", "Estimated datatype", "Linked to", "Firebird table",
          "Firebird column", "Date format", "Time format", "Timestamp format",
          "Include when comparing"}},
        {"a link without a target names none", orphan.get(), false,
         {"Input node name", "Estimated datatype", "Firebird table", "Firebird column",
          "Date format", "Time format", "Timestamp format", "Include when comparing"}},
        {"a fixed value can be edited", value.get(), false,
         {"Input node name", "Estimated datatype", "Firebird table", "Firebird column",
          "Virtual value", "Date format", "Time format", "Timestamp format",
          "Include when comparing"}},
        {"a NULL column", nul.get(), false,
         {"Input node name", "Estimated datatype", "Firebird table", "Firebird column",
          "Virtual value", "Date format", "Time format", "Timestamp format",
          "Include when comparing"}},
        {"a left-out column is never compared", none.get(), false,
         {"Input node name", "Estimated datatype", "Firebird table", "Firebird column",
          "Virtual value", "Date format", "Time format", "Timestamp format"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The same table node is passed for every case, the table itself included; with isTable
        // true it is shown as a table rather than as a field of that table.
        EXPECT_EQ(labels(propertyRows(*c.node, table.get(), c.isTable)), c.rows);
    }
    // A field's rows depend on its table, so with a null table node no row is built at all.
    EXPECT_TRUE(propertyRows(*field, nullptr, false).empty()) << "a field needs its table node";
}

TEST(PropertyRows, ValuesAndKindsOfTheRows)
{
    auto table = node("orders");
    // Table and field both have 4 records and no blanks, so the field has no NULLs: "0 records
    // (0.00%)".
    table->records = 4;
    auto field = node("id");
    field->records = 4;
    field->primaryKey = true;
    field->trim = false;
    field->dbName = "ID";

    auto rows = propertyRows(*field, table.get(), false);
    // The ASSERT stops the test before the lookups below are dereferenced.
    ASSERT_NE(find(rows, "Firebird table"), nullptr);
    // The table node has no dbName yet, so both mapping rows show "[none]".
    EXPECT_EQ(find(rows, "Firebird table")->value, "[none]") << "the table is not mapped";
    EXPECT_EQ(find(rows, "Firebird column")->kind, PropertyRowKind::ReadOnly)
        << "nothing to choose from without a table";
    EXPECT_EQ(find(rows, "Firebird column")->value, "[none]");
    EXPECT_EQ(find(rows, "Primary key")->value, "Yes");
    EXPECT_EQ(find(rows, "Treat empty as...")->value, "NULL");
    EXPECT_EQ(find(rows, "Trim strings")->value, "Do not trim");
    EXPECT_EQ(find(rows, "Decimal separator")->kind, PropertyRowKind::Text);
    EXPECT_EQ(find(rows, "NULLs")->value, "0 records (0.00%)");

    // Mapping the table turns the column row into a choice over that table's columns, and the row
    // carries the table name to pick from.
    table->dbName = "ORDERS";
    rows = propertyRows(*field, table.get(), false);
    EXPECT_EQ(find(rows, "Firebird table")->value, "ORDERS");
    EXPECT_EQ(find(rows, "Firebird table")->kind, PropertyRowKind::ReadOnly);
    EXPECT_EQ(find(rows, "Firebird column")->kind, PropertyRowKind::ColumnChoice);
    EXPECT_EQ(find(rows, "Firebird column")->table, "ORDERS");
    EXPECT_EQ(find(rows, "Firebird column")->value, "ID");

    // A table's own rows need no table node; its record count is shown as a plain number and its
    // table row is a choice of tables.
    const auto tableRows = propertyRows(*table, nullptr, true);
    EXPECT_EQ(find(tableRows, "Records")->value, "4");
    EXPECT_EQ(find(tableRows, "Estimated datatype")->value, "TABLE");
    EXPECT_EQ(find(tableRows, "Firebird table")->kind, PropertyRowKind::TableChoice);
}

TEST(PropertyRows, NullsCountFromTheTablesRecords)
{
    struct Case
    {
        const char* why;
        int tableRecords;
        int records;
        int blanks;
        bool emptyAsNull;
        const char* expected;
    };
    // NULLs are the records where the field is missing (table records minus field records) plus
    // its blanks when they are taken as NULL, as a share of the table's records: 10 - 8 + 0 = 2 of
    // 10 gives 20.00%.
    const Case cases[] = {
        {"two blanks of ten kept as empty strings", 10, 10, 2, false, "0 records (0.00%)"},
        {"two blanks of ten taken as NULL", 10, 10, 2, true, "2 records (20.00%)"},
        {"present in 8 of 10 records", 10, 8, 0, false, "2 records (20.00%)"},
        {"a table without records", 0, 0, 0, true, "0 records (0.00%)"},
        {"more occurrences than records never count below 0", 3, 5, 0, false,
         "0 records (0.00%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto table = node("t");
        table->records = c.tableRecords;
        auto field = node("f");
        field->records = c.records;
        field->nulls = c.blanks;
        field->treatEmptyAsNull = c.emptyAsNull;
        // fieldNullCount finds the count from the two nodes; nullCountText only formats it.
        EXPECT_EQ(nullCountText(fieldNullCount(*field, table.get())), c.expected);
    }
}

TEST(PropertyRows, EditsOfPlainRowsChangeTheNode)
{
    struct Case
    {
        const char* why;
        const char* label;
        const char* value;
        // Checks the node field the edit should have set, since each row writes a different
        // member.
        std::function<bool(const NodeData&)> holds;
        // Only the primary-key edit reports that the tree icon must be redrawn.
        bool icon;
    };
    const Case cases[] = {
        {"empty as NULL", "Treat empty as...", "NULL",
         [](const NodeData& n) { return n.treatEmptyAsNull; }, false},
        {"empty as empty string", "Treat empty as...", "Empty string",
         [](const NodeData& n) { return !n.treatEmptyAsNull; }, false},
        {"trim", "Trim strings", "Trim", [](const NodeData& n) { return n.trim; }, false},
        {"do not trim", "Trim strings", "Do not trim", [](const NodeData& n) { return !n.trim; },
         false},
        {"a key changes the icon", "Primary key", "Yes",
         [](const NodeData& n) { return n.primaryKey; }, true},
        {"not compared", "Include when comparing", "No",
         [](const NodeData& n) { return !n.includeWhenComparing; }, false},
        {"date format stored as typed", "Date format", "%d.%m.%Y",
         [](const NodeData& n) { return n.dateFormat == "%d.%m.%Y"; }, false},
        {"time format", "Time format", "%H:%M", [](const NodeData& n) { return n.timeFormat == "%H:%M"; },
         false},
        {"timestamp format", "Timestamp format", "%Y%m%d%H%M%S",
         [](const NodeData& n) { return n.timestampFormat == "%Y%m%d%H%M%S"; }, false},
        {"an empty separator is kept", "Decimal separator", "",
         [](const NodeData& n) { return n.decimalSeparator.empty(); }, false},
        {"a virtual value", "Virtual value", "x y",
         [](const NodeData& n) { return n.virtualValue == "x y"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto n = node("f");
        // An edit names the row by its label and gives the new text as the grid holds it.
        const PropertyEdit edit = applyPropertyEdit(*n, c.label, c.value);
        EXPECT_TRUE(edit.applied);
        EXPECT_TRUE(edit.refusal.empty());
        EXPECT_EQ(edit.iconChanged, c.icon);
        EXPECT_TRUE(c.holds(*n));
    }
    // Formats the toolkit's parser asserts on or misreads are refused with a
    // hint, and the node keeps its format.
    const struct
    {
        const char* why;
        const char* label;
        const char* value;
    } refused[] = {
        {"a lone % at the end", "Date format", "%Y-%m-%"},
        {"a width on %l", "Time format", "%H:%M:%S.%5l"},
        {"a lone % after a width", "Timestamp format", "%Y%m%d %5"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.why);
        auto f = node("f");
        // The three formats are joined into one string so a single comparison catches a change to
        // any of them.
        const wxString before = f->dateFormat + "|" + f->timeFormat + "|" + f->timestampFormat;
        const PropertyEdit edit = applyPropertyEdit(*f, c.label, c.value);
        EXPECT_FALSE(edit.applied);
        EXPECT_FALSE(edit.refusal.empty()) << "the user is told why";
        EXPECT_EQ(f->dateFormat + "|" + f->timeFormat + "|" + f->timestampFormat, before);
    }
    auto virt = node("v", NodeKind::VirtualValue);
    // The edit counts as applied, yet a virtual node's key flag stays off.
    EXPECT_TRUE(applyPropertyEdit(*virt, "Primary key", "Yes").applied);
    EXPECT_FALSE(virt->primaryKey) << "a virtual column never becomes a key";
    auto n = node("f");
    // Mapping rows are not handled here, so the edit is reported as not applied and dbName is left
    // empty.
    EXPECT_FALSE(applyPropertyEdit(*n, "Firebird column", "ID").applied)
        << "mapping rows are the window's";
    EXPECT_TRUE(n->dbName.empty());
}

// GTK ends a text at a NUL: a name or sample from the file shows each NUL
// as the mark; the node keeps the name, and edited rows are left as they
// are.
TEST(PropertyRows, ANulInANameOrSampleShowsAsItsMark)
{
    // A string of one NUL character, which GTK would take as the end of the text.
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    // NULs go into a table name, a heading, a master name and a link name, so each place a name is
    // shown is covered.
    auto table = node("orders" + nul);
    table->records = 1;
    auto heading = node("ci" + nul + "ty");
    auto master = node("no" + nul);
    auto link = std::make_unique<NodeData>(master.get());
    link->name = "ref" + nul;
    struct Case
    {
        const char* why;
        std::vector<PropertyRow> rows;
        const char* label;
        wxString shown;
    };
    // Rows are built when the cases are set up, while the nodes still hold their NUL names.
    const Case cases[] = {
        {"a heading with a NUL", propertyRows(*heading, table.get(), false), "Input node name",
         "ci" + mark + "ty"},
        {"a table's name", propertyRows(*table, nullptr, true), "Input node name", "orders" + mark},
        {"a link's master", propertyRows(*link, table.get(), false), "Linked to", "no" + mark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const PropertyRow* row = find(c.rows, c.label);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->value, c.shown);
    }
    // Marking happens only on the row text; the node's own name keeps its NUL.
    EXPECT_EQ(heading->name, "ci" + nul + "ty") << "only the shown text is marked";

    // One column with two samples: one with a NUL inside, one that is a lone NUL.
    wxArrayString samples;
    samples.Add("A" + nul + "B");
    samples.Add(nul);
    // dataSampleRows takes one sample list per column and gives one row per sample index.
    const auto rows = dataSampleRows({samples});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "A" + mark + "B") << "a sample with a NUL inside";
    EXPECT_EQ(rows[1][0], mark) << "a sample of one NUL is no empty cell";
}

TEST(DataSample, RowsAsLongAsAnyColumnHasAValue)
{
    // Gives n samples named prefix0 to prefix(n-1), so a cell shows which column and index it came
    // from.
    auto strings = [](int n, const char* prefix) {
        wxArrayString a;
        for (int i = 0; i < n; ++i)
            a.Add(wxString::Format("%s%d", prefix, i));
        return a;
    };
    struct Case
    {
        const char* why;
        std::vector<wxArrayString> columns;
        size_t rows;
    };
    // The row count is the longest column, capped at 20: 5, 12 and 0 samples give 12 rows.
    const Case cases[] = {
        {"5, 12 and 0 samples give 12 rows", {strings(5, "a"), strings(12, "b"), strings(0, "c")},
         12},
        {"never more than 20 rows", {strings(25, "a")}, 20},
        {"no samples at all: no rows", {strings(0, "a"), strings(0, "b")}, 0},
        {"no columns: no rows", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto rows = dataSampleRows(c.columns);
        EXPECT_EQ(rows.size(), c.rows);
        // Every row has one cell per column, even for a column with no samples.
        for (const auto& row : rows)
            EXPECT_EQ(row.size(), c.columns.size());
    }
    const auto rows = dataSampleRows({strings(5, "a"), strings(12, "b"), strings(0, "c")});
    EXPECT_EQ(rows[4][0], "a4");
    // Column "a" has samples 0 to 4 only, so from row 5 on its cells are empty.
    EXPECT_EQ(rows[5][0], "") << "a shorter column stays empty below its samples";
    EXPECT_EQ(rows[11][1], "b11");
    // Column "c" has no samples, so even its first cell is empty.
    EXPECT_EQ(rows[0][2], "");
}
