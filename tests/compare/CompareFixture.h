#pragma once
// Compare results made for real: a table in a fresh embedded database, input
// records compared with it by the compare processor, and the rows missing
// from the input added, into containers the comparer window shows.

#include "compare/CompareDialog.h"
#include "compare/ComparePanel.h"
#include "compare/DataGrid.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "tests/engine/ImportFixture.h"

#include "tests/gui/GuiTestHelpers.h"

#include <wx/clipbrd.h>

#include <memory>
#include <optional>

// The clipboard's text as another program would paste it; empty when it
// holds none.
inline wxString clipboardText()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

// The table T and what the fixture's standard input makes of it:
//   row 0  ID 1  Identical
//   row 1  ID 2  Different, input row   (NAME differs; AMOUNT not compared, differs)
//   row 2  ID 2  Different, table row
//   row 3  ID 4  New                    (NOTE NULL)
//   row 4  ID 3  NotInInput
//   row 5  ID 5  NotInInput             (NAME NULL)
// Columns: 0 ID, 1 NAME, 2 AMOUNT numeric(15,2), 3 NOTE.
class CompareFixture : public ImportFixture
{
protected:
    struct Record
    {
        const wchar_t* id;
        const wchar_t* name;
        const wchar_t* amount;
        const wchar_t* note; // nullptr: not in the record
    };

    explicit CompareFixture(const std::string& charset = "UTF8") : ImportFixture(charset)
    {
        setUpTables("create table T (ID integer not null primary key, NAME varchar(40), "
                    "AMOUNT numeric(15,2), NOTE varchar(20));"
                    "insert into T values (1, 'one', 1.5, 'x');"
                    "insert into T values (2, 'two', 2, 'y');"
                    "insert into T values (3, 'three', 3, 'z');"
                    "insert into T values (5, null, 5, 'w')");
    }

    // Compares records (one text per node, nullptr: not in the record)
    // with the table into rows, every status kept, then adds the rows the
    // input lacks.
    void compareNodes(DataGridRows& rows, const wxString& table, const std::vector<NodeData*>& nodes,
                      const std::vector<std::vector<const wchar_t*>>& records)
    {
        std::vector<std::vector<std::optional<wxString>>> texts;
        for (const auto& record : records) {
            texts.emplace_back();
            for (const wchar_t* text : record)
                texts.back().push_back(text ? std::optional<wxString>(text) : std::nullopt);
        }
        compareNodes(rows, table, nodes, texts);
    }

    // The same with texts that may hold any character, NUL included.
    void compareNodes(DataGridRows& rows, const wxString& table, const std::vector<NodeData*>& nodes,
                      const std::vector<std::vector<std::optional<wxString>>>& records)
    {
        CompareRecordProcessor p(true, true, true, true);
        p.setResults(&rows);
        feed(p, table, nodes, records);
        NoScanWindow scan;
        p.findMissing(scan);
    }

    // Compares the records with a table shaped like T.
    void compareInto(DataGridRows& rows, const std::vector<Record>& records, const wxString& table = "T")
    {
        NodeData* id = column("ID", true);
        NodeData* name = column("NAME");
        NodeData* amount = column("AMOUNT");
        amount->includeWhenComparing = false;
        NodeData* note = column("NOTE");
        std::vector<std::vector<const wchar_t*>> texts;
        for (const Record& r : records)
            texts.push_back({r.id, r.name, r.amount, r.note});
        compareNodes(rows, table, {id, name, amount, note}, texts);
    }

    void compareStandard(DataGridRows& rows)
    {
        compareInto(rows, {{L"1", L"one", L"1.5", L"x"},
                           {L"2", L"TWO", L"2.25", L"y"},
                           {L"4", L"four", L"4", nullptr}});
    }

    // A table node named for the database table, as the run driver keys
    // the comparer window's map.
    NodeData* tableNode(const wxString& dbName)
    {
        NodeData* n = column(dbName);
        n->dbName = dbName;
        return n;
    }

    // The records imported into the table (nodes and texts as compareNodes
    // takes them) in a transaction of their own.
    template <class Text>
    void importInto(const wxString& table, const std::vector<NodeData*>& nodes,
                    const std::vector<std::vector<Text>>& records)
    {
        getDatabaseSession().startTransaction();
        ImportRecordProcessor p(true, false, true);
        feed(p, table, nodes, records);
        getDatabaseSession().commit();
    }

    // The records compared with the table and shown in a new comparer
    // window (held by `window`) with every row selected; its page.
    template <class Text>
    ComparePanel* showAllSelected(std::unique_ptr<CompareDialog>& window, const wxString& table,
                                  const std::vector<NodeData*>& nodes,
                                  const std::vector<std::vector<Text>>& records)
    {
        window.reset();
        window = std::make_unique<CompareDialog>(nullptr);
        auto& slot = (*window->getResults())[tableNode(table)];
        slot = std::make_unique<DataGridRows>();
        compareNodes(*slot, table, nodes, records);
        window->addPages();
        window->Show();
        auto* panel = dynamic_cast<ComparePanel*>(window->getNotebook()->GetPage(0));
        DataGrid* grid = panel->grid;
        grid->ClearSelection();
        for (int r = 0; r < grid->GetNumberRows(); ++r)
            grid->SelectRow(r, true);
        return panel;
    }

private:
    // The processor prepared for the table with the nodes as its columns,
    // then given each record (a null text: not in the record).
    template <class Text>
    static void feed(RecordProcessor& p, const wxString& table, const std::vector<NodeData*>& nodes,
                     const std::vector<std::vector<Text>>& records)
    {
        for (NodeData* n : nodes)
            p.addColumn(n);
        p.prepare(table);
        for (const auto& record : records) {
            RecordValues values;
            for (size_t i = 0; i < nodes.size() && i < record.size(); ++i)
                if (record[i])
                    values.setValue(nodes[i], textOf(record[i]));
            p.processRecord(values);
        }
    }

    static wxString textOf(const wchar_t* text) { return text; }
    static const wxString& textOf(const std::optional<wxString>& text) { return *text; }

    struct NoScanWindow : CompareRecordProcessor::ScanProgress
    {
        bool pulse(const wxString&) override { return true; }
    };
};

