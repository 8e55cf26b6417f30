/*
 * Builds the parameterised INSERT, DELETE and UPDATE statement texts for one table from its column
 * nodes. The two column helpers turn nodes into index lists. The statement builders walk those
 * lists and quote each column's database name. The caller binds values in the same order: insert
 * columns for INSERT, key columns for DELETE, and set columns then key columns for UPDATE.
 */
#include "compare/CompareStatements.h"

#include "core/NodeData.h"
#include "core/SqlIdentifier.h"

std::vector<int> comparerInsertColumns(const std::vector<NodeData*>& nodes)
{
    std::vector<int> columns;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] && nodes[i]->type != NodeKind::VirtualNone)
            columns.push_back(int(i));
    return columns;
}

std::vector<int> comparerKeyColumns(const std::vector<NodeData*>& nodes)
{
    std::vector<int> columns;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] && nodes[i]->isPrimaryKey())
            columns.push_back(int(i));
    return columns;
}

wxString comparerInsertSql(const wxString& tableName, const std::vector<NodeData*>& nodes)
{
    wxString names, marks;
    for (int i : comparerInsertColumns(nodes)) {
        // Names and marks grow together, with a separator before every entry but the first, so
        // each quoted name has exactly one ? in the values list.
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quotedIdentifier(nodes[size_t(i)]->getDbName());
        marks += "?";
    }
    return "INSERT INTO " + quotedIdentifier(tableName) + " (" + names + ") values (" + marks + ")";
}

wxString comparerDeleteSql(const wxString& tableName, const std::vector<NodeData*>& nodes)
{
    wxString where;
    for (int i : comparerKeyColumns(nodes)) {
        if (!where.empty())
            where += " AND ";
        where += quotedIdentifier(nodes[size_t(i)]->getDbName()) + " = ? ";
    }
    return "DELETE FROM " + quotedIdentifier(tableName) + " WHERE " + where;
}

wxString comparerUpdateSql(const wxString& tableName, const std::vector<NodeData*>& nodes,
                           const std::vector<int>& setColumns)
{
    wxString set, where;
    for (int i : setColumns) {
        if (!set.empty())
            set += ", ";
        set += quotedIdentifier(nodes[size_t(i)]->getDbName()) + " = ?";
    }
    // The key parameters come after all set parameters, so the caller binds the set values first
    // and the key values last.
    for (int i : comparerKeyColumns(nodes)) {
        if (!where.empty())
            where += " AND ";
        where += quotedIdentifier(nodes[size_t(i)]->getDbName()) + " = ?";
    }
    return "UPDATE " + quotedIdentifier(tableName) + " SET " + set + " WHERE " + where;
}
