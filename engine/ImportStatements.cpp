/*
 * Builds the INSERT and UPDATE texts for one table from a column list. Null entries and nodes of
 * kind VirtualNone are skipped, so the parameter marks match only the columns that get bound.
 */
#include "engine/ImportStatements.h"

#include "core/NodeData.h"

namespace {

bool inStatements(const NodeData* node)
{
    return node && node->type != NodeKind::VirtualNone;
}

} // namespace

wxString importInsertSql(const wxString& tableName, const std::vector<NodeData*>& columns)
{
    wxString names, marks;
    for (const NodeData* node : columns) {
        if (!inStatements(node))
            continue;
        // Separators go only between kept entries, so skipped columns leave no stray comma.
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += quotedIdentifier(node->getDbName());
        marks += "?";
    }
    return "INSERT INTO " + quotedIdentifier(tableName) + " (" + names + ") values (" + marks + ")";
}

wxString importUpdateSql(const wxString& tableName, const std::vector<NodeData*>& columns)
{
    wxString set, where;
    for (const NodeData* node : columns) {
        if (!inStatements(node))
            continue;
        // The same assignment text serves SET and WHERE: for A (key) and B this gives set "A" = ?,
        // "B" = ? where "A" = ?, so a key value is bound twice.
        const wxString assignment = quotedIdentifier(node->getDbName()) + " = ?";
        if (!set.empty())
            set += ", ";
        set += assignment;
        if (node->isPrimaryKey()) {
            if (!where.empty())
                where += " and ";
            where += assignment;
        }
    }
    return "UPDATE " + quotedIdentifier(tableName) + " set " + set + " where " + where;
}
