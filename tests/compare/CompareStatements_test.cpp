// The exact statements of the comparer's actions.
#include "compare/CompareStatements.h"

#include "core/NodeData.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Owns the nodes and lists them in the order they were added, which is the column order the
// statement builders take.
struct Columns
{
    NodeData* add(const wxString& dbName, bool key = false, NodeKind kind = NodeKind::InputField)
    {
        // The node's name is the lower-cased dbName. The expected statements use the dbName as
        // given, so the statements are shown to be built from dbName.
        owned.push_back(std::make_unique<NodeData>(dbName.Lower(), false, false, "", "", "", "."));
        NodeData* n = owned.back().get();
        n->dbName = dbName;
        n->primaryKey = key;
        n->type = kind;
        nodes.push_back(n);
        return n;
    }
    std::vector<std::unique_ptr<NodeData>> owned;
    std::vector<NodeData*> nodes;
};

} // namespace

TEST(CompareStatements, TextsQuoteNamesAndBindEveryValue)
{
    Columns one;
    one.add("ID", true);
    one.add("NAME");

    Columns two;
    two.add("K1", true);
    two.add("A");
    two.add("Say \"hi\"", true);
    two.add("B");

    // One node of each virtual kind. The insert must leave out the None node at index 1 and keep
    // the fixed and NULL ones.
    Columns none;
    none.add("ID", true);
    none.add("SKIPPED", false, NodeKind::VirtualNone);
    none.add("FIXED", false, NodeKind::VirtualValue);
    none.add("NULLED", false, NodeKind::VirtualNull);

    struct Case
    {
        const char* reason;
        wxString actual;
        const char* expected;
    };
    // Every value is a ? placeholder. Delete clauses end each key with a blank, so two keys read
    // "= ?  AND" with two blanks. Update takes column indices, so {1, 3} of two sets A and B.
    const Case cases[] = {
        {"insert writes every column in order", comparerInsertSql("T", one.nodes),
         "INSERT INTO \"T\" (\"ID\", \"NAME\") values (?, ?)"},
        {"quotes inside names are doubled", comparerInsertSql("My \"T\"", two.nodes),
         "INSERT INTO \"My \"\"T\"\"\" (\"K1\", \"A\", \"Say \"\"hi\"\"\", \"B\") values (?, ?, ?, ?)"},
        {"a None virtual column is left out, fixed and NULL ones are written",
         comparerInsertSql("T", none.nodes),
         "INSERT INTO \"T\" (\"ID\", \"FIXED\", \"NULLED\") values (?, ?, ?)"},
        {"delete by one key column ends in a blank", comparerDeleteSql("T", one.nodes),
         "DELETE FROM \"T\" WHERE \"ID\" = ? "},
        {"two key columns: two blanks before AND", comparerDeleteSql("T", two.nodes),
         "DELETE FROM \"T\" WHERE \"K1\" = ?  AND \"Say \"\"hi\"\"\" = ? "},
        {"update sets the chosen columns, keys in WHERE", comparerUpdateSql("T", two.nodes, {1, 3}),
         "UPDATE \"T\" SET \"A\" = ?, \"B\" = ? WHERE \"K1\" = ? AND \"Say \"\"hi\"\"\" = ?"},
        {"a key column may also be set", comparerUpdateSql("T", one.nodes, {0}),
         "UPDATE \"T\" SET \"ID\" = ? WHERE \"ID\" = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Compared as UTF-8 so the wxString matches the narrow expected literal exactly.
        EXPECT_EQ(c.actual.utf8_string(), c.expected);
    }
    // The bound indices skip 1, the None column, so they line up with the INSERT's list and its
    // three placeholders.
    EXPECT_EQ(comparerInsertColumns(none.nodes), (std::vector<int>{0, 2, 3}))
        << "the bound columns match the INSERT's list";
    // The key columns of two are K1 at index 0 and "Say \"hi\"" at index 2.
    EXPECT_EQ(comparerKeyColumns(two.nodes), (std::vector<int>{0, 2}));
}
