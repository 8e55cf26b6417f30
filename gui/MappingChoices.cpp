/*
 * Turns the column list of the database into the texts the mapping dialogs offer, and answers
 * their proposals and checks from names alone. tableNamesOf and columnNamesOf read the list in its
 * own order, withNoneFirst adds the "[none]" entry and mappingFromChoice turns it back into an
 * empty mapping, and the other functions each answer one question for a dialog.
 */
#include "gui/MappingChoices.h"

#include "gui/InputTreePresentation.h"

#include <wx/intl.h>

wxArrayString tableNamesOf(const TableColumnList& columns)
{
    wxArrayString names;
    // Only the last name added is compared, so each table's columns must lie together in the list:
    // A, A, B gives A, B, but A, B, A would give A, B, A.
    for (const TableColumn& c : columns)
        if (names.empty() || names.back() != c.tableName)
            names.Add(c.tableName);
    return names;
}

wxArrayString columnNamesOf(const TableColumnList& columns, const wxString& tableName)
{
    wxArrayString names;
    for (const TableColumn& c : columns)
        if (c.tableName == tableName)
            names.Add(c.columnName);
    return names;
}

wxArrayString withNoneFirst(const wxArrayString& names)
{
    wxArrayString out;
    out.Add(_("[none]"));
    for (const wxString& n : names)
        out.Add(n);
    return out;
}

wxString mappingFromChoice(const wxString& choice)
{
    // Compared with the same translated text that withNoneFirst adds, so the two must stay in
    // step.
    return choice == _("[none]") ? wxString() : choice;
}

ProposedColumn proposeColumn(const TableColumnList& columns, const wxString& tableName,
                             const wxString& fieldName)
{
    ProposedColumn result;
    // The loop stops at the first match, so where two columns of the table differ only in case,
    // the one earlier in the list is proposed.
    for (const TableColumn& c : columns) {
        if (c.tableName == tableName && namesMatch(c.columnName, fieldName, false)) {
            result.found = true;
            result.columnName = c.columnName;
            result.inPrimaryKey = c.inPrimaryKey;
            break;
        }
    }
    return result;
}

unsigned sortedChoicePosition(const wxArrayString& entries, const wxString& name)
{
    // Starts at 1 to pass over "[none]". For [none], A, C the name B gives 2, between A and C, and
    // D gives 3, the end. Cmp is case-sensitive, so "b" sorts after "C".
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].Cmp(name) > 0)
            return static_cast<unsigned>(i);
    return static_cast<unsigned>(entries.size());
}

bool titleFollowsSelection(const wxString& currentTitle, const wxString& lastAutoTitle)
{
    return currentTitle == lastAutoTitle;
}

bool isChildNameTaken(const std::vector<wxString>& childNames, const wxString& name)
{
    // A result of 0 or more means some child already carries the name.
    return findMatchingName(childNames, name, true) >= 0;
}

wxString nameTakenHint()
{
    return _("The table already has a column of this name.");
}

bool tablePickerOpensMaximized(size_t tableCount)
{
    return tableCount >= 30;
}
