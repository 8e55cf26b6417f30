#pragma once
// The INSERT and UPDATE texts of the import processor: identifiers in
// double quotes, values as positional parameters. INSERT and SET take the
// columns in order (1 to n), the WHERE part the key columns (n + 1 on).

#include "core/SqlIdentifier.h"

#include <wx/string.h>

#include <vector>

class NodeData;

// INSERT INTO "T" ("A", "B") values (?, ?)
wxString importInsertSql(const wxString& tableName, const std::vector<NodeData*>& columns);
// UPDATE "T" set "A" = ?, "B" = ? where "A" = ?
wxString importUpdateSql(const wxString& tableName, const std::vector<NodeData*>& columns);
