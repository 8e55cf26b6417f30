#pragma once
// Look-ups over a column list as DatabaseSession::loadTableColumns fills it.
// Names are compared exactly; no list counts as empty.

#include <wx/string.h>

#include <list>

class TableColumn;

bool columnListHasTable(const std::list<TableColumn>* columns, const wxString& tableName);
bool columnListHasColumn(const std::list<TableColumn>* columns, const wxString& tableName,
                         const wxString& columnName);

// The text of a column item of the database tree: name, two blanks, type.
wxString databaseColumnItemText(const TableColumn& column);
