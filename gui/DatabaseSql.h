#pragma once
// The SQL texts that the database commands propose in the SQL dialog. Every
// table and column name goes in double quotes with an inner double quote
// doubled, so no name can change what a statement does.

#include "core/SqlIdentifier.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class NodeData;

// A quoted identifier made from an input node's name: ASCII upper case, a
// leading "COL" in place of a first character that is not a letter A to Z,
// blanks as "_", only A-Z, 0-9, "_" and "$" kept, at most 31 characters.
// "order id" gives "ORDER_ID" (quotes included).
wxString makeSqlIdentifier(const wxString& name);

// "DELETE FROM" the whole table.
wxString buildDeleteFromTableSql(const wxString& tableName);

// Two lines: ALTER TABLE ... ADD PRIMARY KEY ( and the quoted columns with ")".
wxString buildAddPrimaryKeySql(const wxString& tableName, const wxArrayString& columnNames);

// Two lines: ALTER TABLE with the mapped table's quoted name, then ADD the
// column made from the node's name with its estimated SQL type.
wxString buildNewColumnSql(const wxString& tableName, const wxString& nodeName,
                           const wxString& sqlType);
wxString buildNewColumnSql(const wxString& tableName, const NodeData& node);

// One field of a table to create.
struct CreateTableField
{
    wxString name;    // the input node's name
    wxString sqlType; // its estimated SQL type
    bool notNull;     // it had a value in every record
};

// CREATE TABLE for an input table node with its fields, in order, and the
// chosen key fields (names as in `fields`; none: no key clause).
wxString buildCreateTableText(const wxString& tableName,
                              const std::vector<CreateTableField>& fields,
                              const wxArrayString& keyNames);
