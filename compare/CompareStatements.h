#pragma once
// The statements the comparer's actions run: INSERT of a New row, UPDATE of
// chosen cells of a Different pair, DELETE of a row missing from the input.
// Identifiers in double quotes, values as positional parameters.

#include <wx/string.h>

#include <vector>

class NodeData;

// The columns (indexes into nodes) an INSERT writes, in order: every column
// but virtual ones that are left out of statements by definition.
std::vector<int> comparerInsertColumns(const std::vector<NodeData*>& nodes);
// The key columns, in column order.
std::vector<int> comparerKeyColumns(const std::vector<NodeData*>& nodes);

// INSERT INTO "T" ("A", "B") values (?, ?) over comparerInsertColumns.
wxString comparerInsertSql(const wxString& tableName, const std::vector<NodeData*>& nodes);
// DELETE FROM "T" WHERE "K1" = ?  AND "K2" = ? (key columns).
wxString comparerDeleteSql(const wxString& tableName, const std::vector<NodeData*>& nodes);
// UPDATE "T" SET "A" = ?, "B" = ? WHERE "K1" = ? AND "K2" = ?: the set
// columns (indexes into nodes, ascending), then the key columns.
wxString comparerUpdateSql(const wxString& tableName, const std::vector<NodeData*>& nodes,
                           const std::vector<int>& setColumns);
