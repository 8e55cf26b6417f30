#pragma once
// What the mapping dialogs offer and propose, decided from the column list
// of the database (as DatabaseSession::loadTableColumns fills it) and from
// names alone.
#include "core/TableMetadata.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

// Each table name once, in list order.
wxArrayString tableNamesOf(const TableColumnList& columns);
// The columns of the table (exact name), in list order: key columns first.
wxArrayString columnNamesOf(const TableColumnList& columns, const wxString& tableName);
// "[none]" followed by the given names.
wxArrayString withNoneFirst(const wxArrayString& names);
// A chosen text as a mapping: "[none]" means none.
wxString mappingFromChoice(const wxString& choice);

// The column a field is proposed for in a freshly chosen table: the first
// column of that table whose name equals the field's without regard to case.
struct ProposedColumn
{
    bool found = false;
    wxString columnName; // as the database spells it
    bool inPrimaryKey = false;
};
ProposedColumn proposeColumn(const TableColumnList& columns, const wxString& tableName,
                             const wxString& fieldName);

// Where a new table name goes in a choice whose first entry is "[none]":
// before the first later entry that sorts after it (exact comparison), or
// at the end.
unsigned sortedChoicePosition(const wxArrayString& entries, const wxString& name);

// The table picker opens maximized for a long list (30 tables or more).
bool tablePickerOpensMaximized(size_t tableCount);

// Whether the title the master-column dialog proposed last still stands, so
// that the next selection may propose a new one.
bool titleFollowsSelection(const wxString& currentTitle, const wxString& lastAutoTitle);

// A new virtual or master column may not take the name of another child of
// its table: the project file finds nodes by name, so on reload the two
// would merge.
bool isChildNameTaken(const std::vector<wxString>& childNames, const wxString& name);
// The hint beside a disabled button while the name is taken.
wxString nameTakenHint();
