// What the mapping dialogs offer and propose.
#include "gui/MappingChoices.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets googletest print a wxString in failure messages as quoted UTF-8 text. Argument-dependent
// lookup finds it, because both it and wxString are in the global namespace.
inline void PrintTo(const wxString& s, std::ostream* os)
{
    *os << '"' << s.utf8_str() << '"';
}

namespace {

// As the metadata query sorts it: tables by name, key columns first.
TableColumnList sampleColumns()
{
    // The list includes the table spelled "Orders" and the column spelled "Id", to test exact
    // against case-folded comparisons. List order decides which match comes first.
    return {
        {"LINES", "SKU", 10, true, "varchar(10)"},
        {"LINES", "QTY", 0, false, "integer"},
        {"ORDERS", "ID", 0, true, "integer"},
        {"ORDERS", "Id", 0, false, "integer"},
        {"ORDERS", "NAME", 20, false, "varchar(20)"},
        {"Orders", "X", 0, false, "integer"},
    };
}

wxArrayString strings(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* s : items)
        out.Add(s);
    return out;
}

} // namespace

TEST(MappingChoices, TablesOnceAndColumnsOfTheExactTable)
{
    const TableColumnList columns = sampleColumns();
    // Each table name appears once, in first-seen order. LINES appears twice in the input but once
    // here.
    EXPECT_EQ(tableNamesOf(columns), strings({"LINES", "ORDERS", "Orders"}));
    EXPECT_EQ(columnNamesOf(columns, "ORDERS"), strings({"ID", "Id", "NAME"}))
        << "key columns first, the other spelling's table left out";
    EXPECT_EQ(columnNamesOf(columns, "orders"), strings({})) << "table names compared exactly";
    // Prepends the "[none]" entry to the given names.
    EXPECT_EQ(withNoneFirst(strings({"A"})), strings({"[none]", "A"}));
    EXPECT_EQ(tableNamesOf({}), strings({}));
}

TEST(MappingChoices, ProposedColumnIgnoresCaseAndTakesTheFirst)
{
    const TableColumnList columns = sampleColumns();
    struct Case
    {
        const char* why;
        const char* table;
        const char* field;
        bool found;
        const char* column;
        bool key;
    };
    const Case cases[] = {
        {"lower-case field finds the key column", "ORDERS", "id", true, "ID", true},
        {"the first of two spellings wins", "ORDERS", "Id", true, "ID", true},
        {"a plain column carries no key", "ORDERS", "name", true, "NAME", false},
        {"a column of another table is not proposed", "ORDERS", "sku", false, "", false},
        {"the table name itself is exact", "orders", "id", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The table name must match exactly. The field is matched ignoring case, and the first
        // matching column in list order wins. For "Id", ID comes before Id.
        const ProposedColumn p = proposeColumn(columns, c.table, c.field);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.columnName, c.column);
        EXPECT_EQ(p.inPrimaryKey, c.key);
    }
}

TEST(MappingChoices, ProposedColumnFoldsCaseBeyondAscii)
{
    const TableColumnList columns = {
        {L"\u00c9T\u00c9", L"L\u00c4NGE", 0, true, "integer"},
        {L"\u00c9T\u00c9", L"GR\u00d6SSE", 0, false, "integer"},
    };
    const ProposedColumn p = proposeColumn(columns, L"\u00c9T\u00c9", L"l\u00e4nge");
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.columnName, L"L\u00c4NGE");
    EXPECT_TRUE(p.inPrimaryKey);
    // Full case folding: ß in the field matches SS in the column name.
    EXPECT_EQ(proposeColumn(columns, L"\u00c9T\u00c9", L"gr\u00f6\u00dfe").columnName, L"GR\u00d6SSE")
        << "a sharp s folds to ss";
}

TEST(MappingChoices, NewTableGoesToItsSortedPlaceAfterNone)
{
    // Index 0 holds "[none]" and is skipped. Comparison is by character code, so "b" (98) sorts
    // after "E" (69). For "E": it passes B and D, then stops before b, at position 3.
    const wxArrayString entries = strings({"[none]", "B", "D", "b"});
    struct Case
    {
        const char* why;
        const char* name;
        unsigned position;
    };
    const Case cases[] = {
        {"before the first greater entry", "C", 2},
        {"first of all after [none], never before it", "A", 1},
        {"exact comparison: upper case sorts before lower", "E", 3},
        {"after everything: appended", "c", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(sortedChoicePosition(entries, c.name), c.position);
    }
    EXPECT_EQ(sortedChoicePosition(strings({"[none]"}), "A"), 1u);
}

TEST(MappingChoices, PickerMaximizedForALongList)
{
    EXPECT_FALSE(tablePickerOpensMaximized(0));
    EXPECT_FALSE(tablePickerOpensMaximized(29)) << "29 tables fit the fitted size";
    // 30 tables is the first count that opens the picker maximized.
    EXPECT_TRUE(tablePickerOpensMaximized(30));
    EXPECT_TRUE(tablePickerOpensMaximized(400));
}

TEST(MappingChoices, NoneIsNoMappingAndNamesAreExact)
{
    // "[none]" and the empty string both mean no mapping. Any other name passes through unchanged.
    EXPECT_EQ(mappingFromChoice("[none]"), "");
    EXPECT_EQ(mappingFromChoice("NAME"), "NAME");
    EXPECT_EQ(mappingFromChoice(""), "");

    // The title follows the selection only while it still equals the proposed name, that is, while
    // the user has not typed one.
    EXPECT_TRUE(titleFollowsSelection("id", "id"));
    EXPECT_FALSE(titleFollowsSelection("order_id", "id")) << "the user typed a title";
    EXPECT_TRUE(titleFollowsSelection("", "")) << "nothing proposed and nothing typed";

    const std::vector<wxString> children = {"id", "lines", "Virtual1"};
    // The comparison keeps case, and nested tables' names count as taken.
    EXPECT_TRUE(isChildNameTaken(children, "id"));
    EXPECT_TRUE(isChildNameTaken(children, "lines")) << "a nested table's name counts too";
    EXPECT_FALSE(isChildNameTaken(children, "ID")) << "the project file tells case apart";
    EXPECT_FALSE(isChildNameTaken(children, "Virtual2"));
}
