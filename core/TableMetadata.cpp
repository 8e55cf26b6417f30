/*
 * Reads the columns of user tables from the Firebird system tables, turns each column's type codes
 * into SQL type text, and sorts the result by table with primary-key columns first.
 * loadTableColumns collects rows into a local list and hands them over only after commit, so a
 * failed load leaves the caller's list as it was. loadColumnCharsets maps a table's char, varchar,
 * cstring and text-blob columns to their character-set ids.
 */
#include "core/TableMetadata.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/ServerText.h"

#include <string>

// The left joins to the primary-key constraint and its index segments make column 3 non-null only
// for key columns. System tables, views and computed columns are left out. The select positions
// 1-10 are the indexes that Get reads below.
const char* const tableColumnsQuery =
    "select rf.RDB$RELATION_NAME, rf.RDB$FIELD_NAME, "
    "i.RDB$FIELD_POSITION, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
    "f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH, "
    "f.RDB$FIELD_PRECISION, rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG "
    "from RDB$RELATIONS r "
    "join RDB$RELATION_FIELDS rf on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "join RDB$FIELDS f on rf.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
    "left outer join RDB$RELATION_CONSTRAINTS c "
    "ON rf.RDB$RELATION_NAME = c.RDB$RELATION_NAME "
    "and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "left outer join RDB$INDEX_SEGMENTS i "
    "on c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
    "and i.RDB$FIELD_NAME = rf.RDB$FIELD_NAME "
    "where (r.RDB$SYSTEM_FLAG is null or r.RDB$SYSTEM_FLAG = 0) "
    "and f.RDB$COMPUTED_BLR is null and r.RDB$VIEW_BLR is null "
    "order by 1,2";

namespace {
// Firebird's codes in RDB$FIELDS.RDB$FIELD_TYPE.
enum FieldType : int {
    ftSmallint = 7, ftInteger = 8, ftFloat = 10, ftDate = 12, ftTime = 13, ftChar = 14,
    ftBigint = 16, ftBoolean = 23, ftDouble = 27, ftTimestamp = 35, ftVarchar = 37,
    ftCstring = 40, ftBlob = 261
};

wxString withLength(const char* name, int length)
{
    return wxString::Format("%s(%d)", name, length);
}
} // namespace

// The checks run in order. A double with a negative scale becomes numeric(15,s), so type 27 with
// scale -3 gives numeric(15,3). Integer types with a nonzero scale become numeric or decimal: type
// 8, scale -2, precision 9 gives numeric(9,2).
wxString getColumnTypeText(int16_t type, int16_t scale, int16_t precision, int16_t subType,
                           int16_t length)
{
    // Exact numerics are stored as integers with a negative scale.
    if (type == ftDouble && scale < 0)
        return wxString::Format("numeric(15,%d)", -scale);
    if (type == ftSmallint || type == ftInteger || type == ftBigint) {
        if (scale == 0 && type == ftSmallint)
            return "smallint";
        if (scale == 0 && type == ftInteger)
            return "integer";
        // A bigint whose sub-type is not 0 is shown as numeric or decimal even at scale 0. For
        // example, sub-type 2 with precision 18 gives decimal(18,0). Smallint and integer at scale
        // 0 stay plain whatever their sub-type.
        if (scale == 0 && type == ftBigint && subType == 0)
            return "bigint";
        // A precision outside 1-18, including the 0 read from NULL, is shown as 18.
        const int digits = (precision >= 1 && precision <= 18) ? precision : 18;
        return wxString::Format("%s(%d,%d)", subType == 2 ? "decimal" : "numeric", digits,
                                -scale);
    }
    switch (type) {
    case ftChar: return withLength("char", length);
    case ftFloat: return "float";
    case ftDouble: return "double precision";
    case ftTimestamp: return "timestamp";
    case ftVarchar: return withLength("varchar", length);
    case ftBlob: return wxString::Format("blob sub_type %d", subType);
    case ftDate: return "date";
    case ftTime: return "time";
    case ftCstring: return withLength("CSTRING", length);
    case ftBoolean: return "boolean";
    // An unknown type code gives empty type text.
    default: return wxString();
    }
}

void sortTableColumns(TableColumnList& list)
{
    // std::list::sort is a stable merge sort.
    list.sort([](const TableColumn& a, const TableColumn& b) {
        int byTable = a.tableName.compare(b.tableName);
        if (byTable != 0)
            return byTable < 0;
        if (a.inPrimaryKey != b.inPrimaryKey)
            return a.inPrimaryKey;
        return a.columnName.compare(b.columnName) < 0;
    });
}

bool DatabaseSession::loadTableColumns(std::list<TableColumn>& list)
{
    TableColumnList loaded;
    IBPP::Transaction tr;
    try {
        tr = IBPP::TransactionFactory(currentDatabase, IBPP::amWrite, IBPP::ilConcurrency,
                                      IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(currentDatabase, tr);
        st->Prepare(tableColumnsQuery);
        st->Execute();
        while (st->Fetch()) {
            std::string table, column;
            st->Get(1, table);
            st->Get(2, column);
            // NULL precision, scale, sub-type and length read as 0.
            int16_t type = 0, subType = 0, scale = 0, length = 0, precision = 0;
            st->Get(4, type);
            st->Get(5, subType);
            st->Get(6, scale);
            st->Get(7, length);
            st->Get(8, precision);
            int16_t columnNullFlag = 0, domainNullFlag = 0;
            st->Get(9, columnNullFlag);
            st->Get(10, domainNullFlag);

            TableColumn entry;
            entry.typeText = getColumnTypeText(type, scale, precision, subType, length);
            // NOT NULL is added when either the column or its domain carries the flag.
            if (columnNullFlag != 0 || domainNullFlag != 0)
                entry.typeText += " NOT NULL";
            entry.inPrimaryKey = !st->IsNull(3);
            // The length is kept only for char and varchar; every other type gets 0.
            entry.length = (type == ftChar || type == ftVarchar) ? length : 0;
            // Names arrive in the connection character set, blank-padded.
            entry.tableName = stdToWxWithFallback(table, charsetConverter).Trim(true);
            entry.columnName = stdToWxWithFallback(column, charsetConverter).Trim(true);
            loaded.push_back(entry);
        }
        tr->Commit();
    } catch (const IBPP::Exception& e) {
        // The transaction is rolled back before the error box shows. The rows gathered so far are
        // dropped with the local list.
        rollbackQuietly(tr);
        showDatabaseErrorBox(e);
        return false;
    }
    // Only a complete load reaches the caller's list.
    list.splice(list.end(), loaded);
    // The whole list is sorted, including any entries it held before the call.
    sortTableColumns(list);
    return true;
}

std::map<wxString, int> DatabaseSession::loadColumnCharsets(const wxString& tableName)
{
    std::map<wxString, int> sets;
    IBPP::Statement st = createStatement();
    st->Prepare("select rf.RDB$FIELD_NAME, f.RDB$CHARACTER_SET_ID "
                "from RDB$RELATION_FIELDS rf "
                "join RDB$FIELDS f on rf.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
                "where rf.RDB$RELATION_NAME = ? and f.RDB$CHARACTER_SET_ID is not null "
                "and (f.RDB$FIELD_TYPE in (14, 37, 40) "
                "or (f.RDB$FIELD_TYPE = 261 and f.RDB$FIELD_SUB_TYPE = 1))");
    // The table name is encoded in the parameter's own character set, so the comparison with
    // RDB$RELATION_NAME matches.
    const ColumnTextCodec nameCodec(st->ParameterCharset(1), -1, charsetConverter);
    std::string table;
    // A name that set cannot encode returns an empty map without a query, the same result as a
    // table with no such columns.
    if (!nameCodec.encode(tableName, table))
        return sets;
    st->Set(1, table);
    st->Execute();
    const ColumnTextCodec columnCodec(st->ColumnCharset(1), -1, charsetConverter);
    while (st->Fetch()) {
        std::string column;
        int16_t id = -1;
        st->Get(1, column);
        st->Get(2, id);
        // Names arrive blank-padded and are trimmed. Two names that trim alike keep the last id
        // fetched.
        sets[columnCodec.decode(column).Trim(true)] = id;
    }
    return sets;
}
