// One file text, one column value: every text goes through the import into
// one table, and through the comparer's Insert and Update into others with
// the same columns. Read back with SQL they hold the same value, or every
// way refused the text; and the comparison of the file against the
// imported table finds every imported row identical.
#include "compare/CompareDialog.h"

#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "core/AdvancedMessageDialog.h"
#include "tests/compare/CompareFixture.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include <memory>
#include <string>

namespace {

// All three tables are created from this one definition. ID is the key, and each later column is
// one kind of value the texts are written into.
const char* const columnsSql =
    " (ID integer not null primary key, S smallint, I integer, BI bigint, N4 numeric(4,1),"
    " N18 numeric(18,2), DP double precision, F float, DA date, TM time, TS timestamp, BO boolean,"
    " C char(6), V varchar(10), O char(4) character set octets, BL blob sub_type text)";
// This order must match the columns of the definition after ID. makeNodes and makeRecords both
// rely on it, placing kind k at record position k + 1.
const char* const kindColumns[] = {"S",  "I",  "BI", "N4", "N18", "DP", "F",  "DA",
                                   "TM", "TS", "BO", "C",  "V",   "O",  "BL"};
// That gives 15 kinds, so a record has 16 fields with ID first.
constexpr size_t kindCount = std::size(kindColumns);

// What the import makes of a text: a value, NULL, or no row at all.
enum class Expect { Value, Null, Refused };

struct Case
{
    const char* why;
    const char* column;
    const wchar_t* text;
    Expect plain;   // trimming off, empty texts are texts
    Expect trimmed; // trimming on, empty texts are NULL
};

// The short names keep each case of the table below on one line.
constexpr Expect V = Expect::Value, N = Expect::Null, R = Expect::Refused;

// A worked row: " 7 " into the smallint S is refused while trimming is off. With trimming on it
// becomes 7 and is stored, hence R, V. The empty text into C is blanks as a plain text but NULL
// when empty texts are NULL, hence V, N.
const Case cases[] = {
    {"smallint", "S", L"12", V, V},
    {"smallint's lowest", "S", L"-32768", V, V},
    {"beyond a smallint: the kit refuses it", "S", L"32768", R, R},
    {"blanks around a number go only when trimming", "S", L" 7 ", R, V},
    {"an empty number is no number unless it is NULL", "S", L"", R, N},
    {"no fraction in an integer", "S", L"1.5", R, R},
    {"integer's highest", "I", L"2147483647", V, V},
    {"a leading blank is part of an integer text", "I", L" 42", V, V},
    {"a trailing blank is not", "I", L"42 ", R, V},
    {"no hex", "I", L"0x10", R, R},
    {"empty integer", "I", L"", R, N},
    {"bigint's lowest", "BI", L"-9223372036854775808", V, V},
    {"beyond a bigint", "BI", L"9223372036854775808", R, R},
    {"no blank in a bigint", "BI", L" 17", R, V},
    {"empty bigint", "BI", L"", R, N},
    {"numeric(4,1) is a smallint", "N4", L"-999.9", V, V},
    {"beyond numeric(4,1)'s smallint", "N4", L"5000.0", R, R},
    {"rounded to the column's place", "N4", L"2.35", V, V},
    {"blanks around a scaled number", "N4", L" 1.5 ", R, V},
    {"the smallest 64-bit scaled value", "N18", L"-92233720368547758.08", V, V},
    {"the largest 64-bit scaled value", "N18", L"92233720368547758.07", V, V},
    {"beyond a double's digits", "N18", L"1234567890123456.78", V, V},
    {"beyond 64 bits", "N18", L"92233720368547758.08", R, R},
    {"empty scaled number", "N18", L"", R, N},
    {"double", "DP", L"0.1", V, V},
    {"no exponent", "DP", L"1e5", R, R},
    {"no hex in a double", "DP", L"0x10", R, R},
    {"no infinity", "DP", L"inf", R, R},
    {"no NaN", "DP", L"nan", R, R},
    {"a trailing blank after a double", "DP", L"2.5 ", R, V},
    {"float", "F", L"0.25", V, V},
    {"no exponent in a float", "F", L"1e5", R, R},
    {"no NaN in a float", "F", L"nan", R, R},
    {"a trailing blank after a float", "F", L"2.5 ", R, V},
    {"date", "DA", L"2024-03-05", V, V},
    {"no such day", "DA", L"2024-02-30", R, R},
    {"empty date", "DA", L"", R, N},
    {"time", "TM", L"13:05:09", V, V},
    {"no such hour", "TM", L"25:00:00", R, R},
    {"timestamp", "TS", L"2024-03-05 13:05:09", V, V},
    {"boolean", "BO", L"true", V, V},
    {"a boolean word with blanks", "BO", L" False ", V, V},
    {"no digit for a boolean", "BO", L"1", R, R},
    {"empty boolean", "BO", L"", R, N},
    {"char", "C", L"abc", V, V},
    {"a blank at the end of a char is its padding", "C", L"abc ", V, V},
    {"a leading blank is a character", "C", L" abc", V, V},
    {"an empty char is blanks unless it is NULL", "C", L"", V, N},
    {"characters of two bytes", "C", L"Gr\u00f6\u00dfe", V, V},
    {"longer than the char: the server refuses it", "C", L"toolongtext", R, R},
    {"varchar keeps a trailing blank", "V", L"abc ", V, V},
    {"an empty varchar", "V", L"", V, N},
    {"blanks only", "V", L"  ", V, N},
    {"binary shorter than char(4): padded with zero bytes", "O", L"AB", V, V},
    {"binary of the full length", "O", L"ABCD", V, V},
    {"empty binary", "O", L"", V, N},
    {"longer than the binary column", "O", L"ABCDE", R, R},
    {"a blob's text is always trimmed", "BL", L"  padded  ", V, V},
    {"an empty blob text is always NULL", "BL", L"", N, N},
    {"blanks only in a blob", "BL", L"   ", N, N},
    {"blob text", "BL", L"text \u00fc", V, V},
};

// The node flags of one pass over every case.
struct Mode
{
    const char* why;
    bool trim;
    bool emptyAsNull;
    // Only the first two modes match a column of the cases. The two mixed modes check that the
    // import, Insert and Update agree with each other, not what they store.
    int expect; // 0: the cases' plain outcome, 1: trimmed, -1: agreement only
};

const Mode modes[] = {
    {"trimming off, empty texts are texts", false, false, 0},
    {"trimming on, empty texts are NULL", true, true, 1},
    {"trimming on, empty texts are texts", true, false, -1},
    {"trimming off, empty texts are NULL", false, true, -1},
};

// The loop returns kindCount when the name is absent. Every case's column appears in kindColumns,
// so makeRecords never indexes past a record.
size_t kindIndex(const char* column)
{
    for (size_t k = 0; k < kindCount; ++k)
        if (std::string(kindColumns[k]) == column)
            return k;
    return kindCount;
}

// Answers the Insert's failure prompt with "Skip record" and ticks
// "Automatically skip records", so one prompt serves every refused row.
class SkipAll : public wxExpectModalBase<AdvancedMessageDialog, SkipAll>
{
public:
    // The expectation is optional, so a mode in which no row is refused, and no prompt appears,
    // does not fail the test.
    explicit SkipAll(int* count) : count(count) { m_isOptional = true; }

protected:
    // The checkbox is ticked before the answer is returned, so a single prompt covers every
    // refused row. When no checkbox is found, the prompt is still answered.
    int OnInvoked(AdvancedMessageDialog* dlg) const override
    {
        ++*count;
        if (wxCheckBox* check = findDescendant<wxCheckBox>(dlg))
            check->SetValue(true);
        return wxYES;
    }

private:
    // This points at the caller's counter, which must outlive the expectation.
    int* count;
};

class ImportAgreement : public CompareFixture
{
protected:
    // The derived destructor body runs before CompareFixture's destructor, so the dialog is closed
    // while the fixture still exists.
    ~ImportAgreement() override { dlg.reset(); }

    // The ID key comes first, then each kind with the mode's trim and empty-as-NULL flags, in the
    // order of kindColumns.
    std::vector<NodeData*> makeNodes(const Mode& mode)
    {
        std::vector<NodeData*> nodes{column("ID", true)};
        for (const char* name : kindColumns)
            nodes.push_back(column(name, false, mode.trim, mode.emptyAsNull));
        return nodes;
    }

    // One record per case: its ID and its one text; the other columns are
    // absent, so NULL in both tables.
    std::vector<std::vector<const wchar_t*>> makeRecords(int firstId)
    {
        // The records keep c_str pointers into ids, so ids must be a member that lives until the
        // records are used. Clearing it on the next call leaves the previous mode's records
        // dangling, and those records are used only within their own mode.
        ids.clear();
        // IDs run from firstId to firstId plus the case count minus 1, one per case.
        for (size_t i = 0; i < std::size(cases); ++i)
            ids.push_back(std::to_wstring(firstId + int(i)));
        std::vector<std::vector<const wchar_t*>> records;
        for (size_t i = 0; i < std::size(cases); ++i) {
            std::vector<const wchar_t*> record(kindCount + 1, nullptr);
            record[0] = ids[i].c_str();
            record[kindIndex(cases[i].column) + 1] = cases[i].text;
            records.push_back(record);
        }
        return records;
    }

    // The records compared with the table; every New row inserted through
    // the comparer's Insert, or every differing cell written by its Update.
    void writeThroughComparer(const wxString& table, const std::vector<NodeData*>& nodes,
                              const std::vector<std::vector<const wchar_t*>>& records, bool update)
    {
        getDatabaseSession().startTransaction();
        ComparePanel* panel = showAllSelected(dlg, table, nodes, records);
        int prompts = 0;
        ShownBox box;
        // SkipAll answers any Insert failure prompt. RecordBoxes collects every other message box
        // into box, and any box collected fails the pass.
        wxTEST_DIALOG(clickButton(update ? panel->updateButton : panel->insertButton), SkipAll(&prompts),
                      RecordBoxes(&box));
        EXPECT_EQ(box.count, 0) << box.message;
        // Resetting dlg closes this comparison before the next table is compared.
        dlg.reset();
    }

    // How a row of the table holds its case's column.
    std::string held(const char* table, int id, const char* column)
    {
        const std::string where = " from " + std::string(table) + " where ID = " + std::to_string(id);
        // A missing row means the text was refused and no row was written.
        if (t.scalar("select count(*)" + where) == "0")
            return "[no row]";
        // iif yields 'null' or 'value'. trim drops any blank padding so the result compares as
        // exactly one of the two words.
        return t.scalar("select trim(iif(" + std::string(column) + " is null, 'null', 'value'))" + where);
    }

    std::unique_ptr<CompareDialog> dlg;
    std::vector<std::wstring> ids;
};

} // namespace

TEST_F(ImportAgreement, ImportInsertAndUpdateWriteTheSameAndTheComparisonFindsItIdentical)
{
    t.exec(std::string("create table IMPORTED") + columnsSql + ";create table INSERTED" + columnsSql +
           ";create table UPDATED" + columnsSql);
    // firstId grows by 1000 per mode, well above the 61 cases. Each mode's rows therefore get
    // fresh IDs in tables that are never emptied between modes.
    int firstId = 1;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.why);
        const std::vector<NodeData*> nodes = makeNodes(mode);
        const auto records = makeRecords(firstId);
        importInto("IMPORTED", nodes, records);
        writeThroughComparer("INSERTED", nodes, records, false);
        // Rows of only NULLs, so every value the file has differs.
        std::string empties;
        // Each row holds only its ID, so every non-NULL value in the file differs and Update
        // writes it. Where the import refused the text, the row stays NULL, which is why Update
        // expects "null" instead of "[no row]" below.
        for (size_t i = 0; i < std::size(cases); ++i)
            empties += "insert into UPDATED (ID) values (" + std::to_string(firstId + int(i)) + ");";
        t.exec(empties);
        writeThroughComparer("UPDATED", nodes, records, true);

        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const int id = firstId + int(i);
            SCOPED_TRACE(std::string(c.why) + ": " + c.column + " '" + wxString(c.text).utf8_string() + "'");
            const std::string imported = held("IMPORTED", id, c.column);
            EXPECT_EQ(held("INSERTED", id, c.column), imported) << "the comparer's Insert against the import";
            EXPECT_EQ(held("UPDATED", id, c.column), imported == "[no row]" ? "null" : imported)
                << "the comparer's Update against the import";
            // A negative mode.expect skips the check of the stored outcome and keeps only the
            // agreement checks above.
            if (mode.expect >= 0) {
                const Expect e = mode.expect == 0 ? c.plain : c.trimmed;
                EXPECT_EQ(imported, e == Expect::Refused ? "[no row]" : e == Expect::Null ? "null" : "value")
                    << "what the import makes of the text";
            }
            // The join below runs only for stored values. An equality between two NULLs is not
            // true in SQL, so NULL rows would always count 0.
            if (imported == "value") {
                // Blobs compare by their text; every other kind as it is.
                const bool blob = std::string(c.column) == "BL";
                // The cast compares blobs through a varchar(100), which is wide enough for every
                // blob case text.
                const std::string a = blob ? "cast(a.BL as varchar(100))" : "a." + std::string(c.column);
                const std::string b = blob ? "cast(b.BL as varchar(100))" : "b." + std::string(c.column);
                for (const char* other : {"INSERTED", "UPDATED"})
                    EXPECT_EQ(t.scalar("select count(*) from IMPORTED a join " + std::string(other) +
                                       " b on a.ID = b.ID where a.ID = " + std::to_string(id) + " and " + a +
                                       " = " + b),
                              "1")
                        << "the same value in IMPORTED and " << other;
            }
        }

        // The file against the table the import wrote: every row it holds
        // is identical.
        getDatabaseSession().startTransaction();
        DataGridRows compared;
        // Clearing the fixture's prompts keeps this comparison's prompts apart from those of
        // earlier steps.
        prompts.clear();
        compareNodes(compared, "IMPORTED", nodes, records);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            const int id = firstId + int(i);
            // A refused text has no row in IMPORTED, so the file's record would show as New and is
            // left out.
            if (held("IMPORTED", id, c.column) == "[no row]")
                continue;
            SCOPED_TRACE(std::string(c.why) + ": " + c.column + " '" + wxString(c.text).utf8_string() + "'");
            int found = 0;
            // Starting from New makes a missing row fail the status check as well as the count.
            RowStatus status = RowStatus::New;
            // Every grid row is scanned for the ID in column 0. Counting the hits makes a row
            // shown twice fail as surely as a missing one.
            for (int r = 0; r < compared.getRowCount(); ++r)
                if (compared.getCellText(r, 0) == wxString::Format("%d", id)) {
                    ++found;
                    status = RowStatus(compared.getRowStatus(r));
                }
            EXPECT_EQ(found, 1);
            EXPECT_EQ(status, RowStatus::Identical);
        }
        // The rollback ends the transaction opened for this comparison.
        getDatabaseSession().rollback();
        firstId += 1000;
    }
}
