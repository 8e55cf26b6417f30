#pragma once
// The database's user tables and their columns, as the database tree and the
// mapping dialogs show them.

#include <wx/string.h>
#include <wx/treebase.h>

#include <cstdint>
#include <list>

// One column of a user table; also the item data of the database tree.
class TableColumn : public wxTreeItemData
{
public:
    TableColumn() = default;
    TableColumn(const wxString& tableName, const wxString& columnName, int length,
                bool inPrimaryKey, const wxString& typeText)
        : tableName(tableName), columnName(columnName), length(length),
          inPrimaryKey(inPrimaryKey), typeText(typeText)
    {
    }

    wxString tableName;
    wxString columnName;
    int length = 0;             // characters of CHAR and VARCHAR, else 0
    bool inPrimaryKey = false;
    wxString typeText;          // e.g. "varchar(40) NOT NULL"
};

using TableColumnList = std::list<TableColumn>;

// The SQL type text of a column from its system-table description (field
// type, scale, precision, sub-type, character length); empty for a type
// the program does not know.
wxString getColumnTypeText(int16_t type, int16_t scale, int16_t precision, int16_t subType,
                           int16_t length);

// The order the database tree shows: table names by character code, then
// within a table the key columns before the others, each group by column
// name. Stable: equal entries keep their order.
void sortTableColumns(TableColumnList& list);

// The system-table query that DatabaseSession::loadTableColumns runs.
extern const char* const tableColumnsQuery;
