/*
 * Builds the text of the SQL statements that the database commands offer in the SQL dialog;
 * nothing here runs them. Names that already exist in the database go through quotedIdentifier,
 * and names taken from input nodes go through makeSqlIdentifier, which reshapes them as well as
 * quoting them. CREATE TABLE uses makeSqlIdentifier for its fields and for its key clause, so each
 * key names the column made from the same input name.
 */
#include "gui/DatabaseSql.h"

#include "core/NodeData.h"

namespace {

// Firebird 3 identifiers hold at most 31 bytes; the kept characters are ASCII.
constexpr size_t maxIdentifierLength = 31;

// Upper-cases by ASCII rules only: a locale's rules could turn a letter into
// one outside A to Z (Turkish "i") or one outside into A to Z.
wxUniChar asciiUpper(wxUniChar c)
{
    if (c >= 'a' && c <= 'z')
        return wxUniChar(c.GetValue() - 'a' + 'A');
    return c;
}

bool isAsciiUpper(wxUniChar c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

wxString makeSqlIdentifier(const wxString& name)
{
    wxString id;
    wxString::const_iterator it = name.begin();
    // The first character is tested after upper-casing, so "a" counts as a letter. Any other first
    // character is dropped and "COL" takes its place: "1st name" gives "COLST_NAME", and an empty
    // name gives just "COL".
    if (it != name.end() && isAsciiUpper(asciiUpper(*it)))
        id += asciiUpper(*it);
    else
        id = "COL";
    // The first character is skipped in both cases, because it was either added already or
    // replaced by "COL".
    if (it != name.end())
        ++it;
    for (; it != name.end(); ++it) {
        const wxUniChar c = asciiUpper(*it);
        // Characters outside the kept set, such as "-" or accented letters, vanish without a
        // placeholder, so "a-b" and "ab" give the same identifier.
        if (c == ' ')
            id += '_';
        else if (isAsciiUpper(c) || (c >= '0' && c <= '9') || c == '_' || c == '$')
            id += c;
    }
    // The limit counts the identifier without its quotes, so the returned text is at most 33
    // characters long.
    if (id.length() > maxIdentifierLength)
        id.Truncate(maxIdentifierLength);
    return "\"" + id + "\"";
}

wxString buildDeleteFromTableSql(const wxString& tableName)
{
    return "DELETE FROM " + quotedIdentifier(tableName);
}

wxString buildAddPrimaryKeySql(const wxString& tableName, const wxArrayString& columnNames)
{
    wxString sql = "ALTER TABLE " + quotedIdentifier(tableName) + " ADD PRIMARY KEY (\n";
    for (size_t i = 0; i < columnNames.size(); ++i) {
        if (i > 0)
            sql += ",";
        sql += quotedIdentifier(columnNames[i]);
    }
    return sql + ")";
}

wxString buildNewColumnSql(const wxString& tableName, const wxString& nodeName,
                           const wxString& sqlType)
{
    return "ALTER TABLE " + quotedIdentifier(tableName) + "\nADD " + makeSqlIdentifier(nodeName) +
           " " + sqlType;
}

wxString buildNewColumnSql(const wxString& tableName, const NodeData& node)
{
    return buildNewColumnSql(tableName, node.name, node.getTypeText(true));
}

wxString buildCreateTableText(const wxString& tableName,
                              const std::vector<CreateTableField>& fields,
                              const wxArrayString& keyNames)
{
    wxString sql = "CREATE TABLE " + makeSqlIdentifier(tableName) + "\n(";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            sql += ",";
        // Two input names that differ only in case or in dropped characters give the same column
        // name here.
        sql += "\n    " + makeSqlIdentifier(fields[i].name) + " " + fields[i].sqlType;
        if (fields[i].notNull)
            sql += " NOT NULL";
    }
    if (!keyNames.empty()) {
        sql += ",\n    primary key(";
        for (size_t i = 0; i < keyNames.size(); ++i) {
            if (i > 0)
                sql += ",";
            // Key names get the same mapping as the field names above, so each key matches the
            // column built from the same input name.
            sql += makeSqlIdentifier(keyNames[i]);
        }
        sql += ")";
    }
    return sql + "\n)";
}
