// The comparer page's actions: insert New rows, update differing cells,
// delete rows missing from the input. Each click is one transaction; the
// grid and its container change only after the commit, so the window
// always shows what the database holds.
#include "compare/ComparePanel.h"

#include "compare/CompareStatements.h"
#include "compare/DataGrid.h"
#include "core/AdvancedMessageDialog.h"
#include "core/Charset.h"
#include "core/DatabaseSession.h"
#include "core/Errors.h"
#include "core/NodeData.h"
#include "core/ServerText.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// A row that the statement did not find exactly once, or a value the
// connection cannot hold: a failure of that row, not of the action.
class RowFailure : public std::exception
{
public:
    explicit RowFailure(const wxString& text) : text(text), utf8(wxToStd(text)) {}
    const char* what() const noexcept override { return utf8.c_str(); }
    const wxString text;

private:
    std::string utf8;
};

void executeText(const std::string& sql)
{
    IBPP::Statement st = getDatabaseSession().createStatement();
    st->Prepare(sql);
    st->Execute();
}

// The kit speaks UTF-8; an engine text in another set still shows.
// Binds one cell; a value the connection's character set cannot hold is
// the row's failure.
void bindCell(DataGridRows& rows, int row, int column, IBPP::Statement& st, int parameter)
{
    try {
        rows.bindCell(row, column, st, parameter);
    } catch (const TovError& e) {
        throw RowFailure(exceptionText(e));
    } catch (const IBPP::LogicException& e) {
        // A value beyond what the column's storage holds.
        throw RowFailure(exceptionText(e));
    }
}

// The rows an Insert or Delete takes: each once, highest first.
std::vector<int> targetRows(const DataGrid* grid)
{
    std::vector<int> rows = grid->getSelectedRowsOrCurrent();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

const char* const rowSavepoint = "SAVEPOINT QV_COMPARER_ROW";
const char* const undoRow = "ROLLBACK TO SAVEPOINT QV_COMPARER_ROW";

} // namespace

ComparePanel::RowAnswer ComparePanel::askAboutFailedRow(const wxString& headingFormat, int row,
                                                        const wxString& text, bool& autoSkip)
{
    if (autoSkip)
        return RowAnswer::Skip;
    DataGridTable* table = grid->getDataGridTable();
    const wxString heading =
        wxString::Format(headingFormat, table ? table->GetRowLabelValue(row) : wxString());
    bool checked = false;
    int answer;
    {
        wxBusyCursorSuspender noBusyCursor;
        answer = showAdvancedMessage(this, wxICON_EXCLAMATION, heading, databaseErrorText(text),
                                     MessageButtons(_("&Skip record"), _("&Commit"), _("&Rollback")),
                                     &checked, _("Automatically skip records"));
    }
    autoSkip = checked;
    if (answer == wxCANCEL)
        return RowAnswer::Rollback;
    if (answer == wxNO)
        return RowAnswer::Commit;
    return RowAnswer::Skip;
}

bool ComparePanel::runAction(const std::function<bool()>& body)
{
    DatabaseSession& session = getDatabaseSession();
    std::optional<wxBusyCursor> busy(std::in_place);
    auto fail = [&] {
        rollbackQuietly(session.getTransaction());
        busy.reset();
    };
    try {
        session.startTransaction();
        if (!body()) {
            session.rollback();
            return false;
        }
        session.commit();
        return true;
    } catch (const IBPP::Exception& e) {
        fail();
        showDatabaseExceptionBox(e);
    } catch (const RowFailure& e) {
        // The table's rows refused the action (a key that is not unique):
        // no fault of the program's.
        fail();
        wxMessageBox(e.text, _("Database Error"), wxOK | wxICON_ERROR, this);
    } catch (const std::exception& e) {
        fail();
        showUnexpectedExceptionBox(e);
    } catch (...) {
        fail();
        showUnexpectedExceptionBox(std::runtime_error("unknown exception"));
    }
    return false;
}

void ComparePanel::removeRows(std::vector<int> handled)
{
    std::sort(handled.begin(), handled.end(), std::greater<int>());
    handled.erase(std::unique(handled.begin(), handled.end()), handled.end());
    // Runs of neighbouring rows go in one call; from the bottom up, so no
    // row still to go moves.
    size_t i = 0;
    while (i < handled.size()) {
        size_t j = i;
        while (j + 1 < handled.size() && handled[j + 1] == handled[j] - 1)
            ++j;
        grid->DeleteRows(handled[j], int(j - i + 1));
        i = j + 1;
    }
}

void ComparePanel::endAction(bool repaintGrid)
{
    if (DataGridTable* table = grid->getDataGridTable())
        table->setFoundCell(-1, -1);
    if (repaintGrid)
        grid->ForceRefresh();
    else
        grid->GetGridWindow()->Refresh(); // the marked row may be another one now
    legendPanel->Refresh();
}

void ComparePanel::OnInsert(wxCommandEvent&)
{
    DataGridTable* table = grid->getDataGridTable();
    if (!table)
        return;
    std::vector<int> inserted;
    const bool committed = runAction([&] {
        const std::vector<NodeData*>& nodes = rows->getColumnNodes();
        const std::vector<int> columns = comparerInsertColumns(nodes);
        IBPP::Statement st = getDatabaseSession().createStatement();
        getDatabaseSession().prepare(st, comparerInsertSql(tableName, nodes));
        bool autoSkip = false;
        for (int row : targetRows(grid)) {
            if (table->getRowStatus(row) != RowStatus::New)
                continue;
            wxString failure;
            try {
                int parameter = 1;
                for (int c : columns)
                    bindCell(*rows, row, c, st, parameter++);
                st->Execute();
                inserted.push_back(row);
                continue;
            } catch (const RowFailure& e) {
                failure = e.text;
            } catch (const IBPP::SQLException& e) {
                failure = exceptionText(e);
            }
            switch (askAboutFailedRow(_("Insert failed at row %s."), row, failure, autoSkip)) {
            case RowAnswer::Skip: break;
            case RowAnswer::Commit: return true;
            case RowAnswer::Rollback: return false;
            }
        }
        return true;
    });
    if (committed)
        removeRows(inserted);
    endAction(false);
}

void ComparePanel::OnDelete(wxCommandEvent&)
{
    DataGridTable* table = grid->getDataGridTable();
    if (!table)
        return;
    std::vector<int> deleted;
    const bool committed = runAction([&] {
        const std::vector<NodeData*>& nodes = rows->getColumnNodes();
        const std::vector<int> keys = comparerKeyColumns(nodes);
        IBPP::Statement st = getDatabaseSession().createStatement();
        getDatabaseSession().prepare(st, comparerDeleteSql(tableName, nodes));
        for (int row : targetRows(grid)) {
            if (table->getRowStatus(row) != RowStatus::NotInInput)
                continue;
            int parameter = 1;
            for (int c : keys)
                rows->bindCell(row, c, st, parameter++);
            st->Execute();
            // A key that is not unique in the table must not delete more.
            const int affected = st->AffectedRows();
            if (affected != 1)
                throw RowFailure(wxString::Format(
                    _("Delete failed at row %s: its key matches %d rows of the table instead of one. "
                      "Nothing was deleted."),
                    table->GetRowLabelValue(row), affected));
            deleted.push_back(row);
        }
        return true;
    });
    if (committed)
        removeRows(deleted);
    endAction(false);
}

void ComparePanel::updateRow(int row, const std::vector<int>& chosen)
{
    const std::vector<NodeData*>& nodes = rows->getColumnNodes();
    std::vector<int> setColumns;
    for (int c : chosen)
        if (c >= 0 && size_t(c) < nodes.size() && nodes[size_t(c)] &&
            nodes[size_t(c)]->type != NodeKind::VirtualNone)
            setColumns.push_back(c);
    if (setColumns.empty())
        return;
    const std::vector<int> keys = comparerKeyColumns(nodes);
    IBPP::Statement st = getDatabaseSession().createStatement();
    getDatabaseSession().prepare(st, comparerUpdateSql(tableName, nodes, setColumns));
    int parameter = 1;
    for (int c : setColumns)
        bindCell(*rows, row, c, st, parameter++);
    for (int c : keys)
        bindCell(*rows, row, c, st, parameter++);
    // A statement that succeeds on the wrong number of rows is undone alone.
    executeText(rowSavepoint);
    try {
        st->Execute();
    } catch (const IBPP::SQLException& e) {
        // The server checks lengths in characters: a text too long for its
        // column is refused only here, and is the row's failure like any
        // value the column cannot hold.
        if (!e.ValueDoesNotFit())
            throw;
        throw RowFailure(exceptionText(e));
    }
    const int affected = st->AffectedRows();
    if (affected != 1) {
        executeText(undoRow);
        throw RowFailure(wxString::Format(
            _("The key of this row matches %d rows of the table instead of one. The row was not updated."),
            affected));
    }
}

void ComparePanel::OnUpdate(wxCommandEvent&)
{
    DataGridTable* table = grid->getDataGridTable();
    if (!table)
        return;
    // Rows written, with the columns written in each.
    std::vector<std::pair<int, std::vector<int>>> updated;
    const bool committed = runAction([&] {
        // Selected cells, the cursor cell or the marked pair: one road.
        const UpdateCells chosen = updateCellsOf(grid);
        // Without a selection the database's other refusals end the
        // action in the database box; a value the column cannot hold is
        // the row's question either way.
        const bool askOnRefusal = grid->IsSelection();
        bool autoSkip = false;
        for (const auto& entry : chosen) {
            wxString failure;
            try {
                updateRow(entry.first, entry.second);
                updated.push_back(entry);
                continue;
            } catch (const RowFailure& e) {
                failure = e.text;
            } catch (const IBPP::SQLException& e) {
                if (!askOnRefusal)
                    throw;
                failure = exceptionText(e);
            }
            switch (askAboutFailedRow(_("Update failed at row %s."), entry.first, failure, autoSkip)) {
            case RowAnswer::Skip: break;
            case RowAnswer::Commit: return true;
            case RowAnswer::Rollback: return false;
            }
        }
        return true;
    });
    if (committed) {
        // From the bottom up: removing a pair never moves one still to do.
        std::sort(updated.begin(), updated.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& entry : updated) {
            const int row = entry.first;
            for (int c : entry.second) {
                rows->setCellFlags(row, c, false, false);
                rows->setCellFlags(row + 1, c, false, false);
            }
            if (rows->getRowStatus(row) == RowStatus::Identical)
                grid->DeleteRows(row, 2);
        }
    }
    endAction(true);
}
