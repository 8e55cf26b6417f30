// XML master-detail over three levels: attributes and element text, links
// from each detail to its master made with the link command, virtual
// columns with a fixed value and with NULL, into three tables.
#include "E2eSupport.h"

#include "gui/MasterColumnDialog.h"
#include "gui/MappingDialog.h"
#include "gui/VirtualColumnDialog.h"

#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

namespace {

// Each helper below drives one menu command the way a user would: it selects the tree item, queues
// a scripted handler for the dialog the command opens, then sends the command. The handler is
// queued first so that it is waiting when the dialog appears.
class XmlRoad : public EndToEnd
{
protected:
    // The input tree as "name=mapping" lines, for failure messages.
    std::string treeText(wxTreeItemId at = wxTreeItemId(), int depth = 0)
    {
        wxTreeCtrl* tree = frame->inputTree;
        // An invalid id, the default, means the walk starts at the root. The root itself is not
        // printed, only its descendants, each level indented two more spaces (depth 2 gives four).
        if (!at.IsOk())
            at = tree->GetRootItem();
        std::string out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie)) {
            // Items whose data is missing or is not a NodeData cast to null and print as "?".
            auto* n = dynamic_cast<NodeData*>(tree->GetItemData(c));
            out += std::string(size_t(depth) * 2, ' ') + (n ? (n->name + "=" + n->dbName).utf8_string() : "?") + "\n";
            out += treeText(c, depth + 1);
        }
        return out;
    }

    // Selects the item in the input tree as a click does.
    void select(const wxString& path)
    {
        const wxTreeItemId at = item(path);
        // ASSERT_TRUE returns only from this void helper, so a missing path ends the helper while
        // the test goes on and fails there.
        ASSERT_TRUE(at.IsOk());
        frame->inputTree->SelectItem(at);
        // The UI update makes menu enabling reflect the new selection; linkMaster checks
        // idMapMasterColumns right after selecting.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }

    // Input > Link master column on the selected detail: the master field
    // picked in the dialog's tree by its path of names, a title and the
    // database column, then "Cr&eate link".
    void linkMaster(const wxString& detail, const wxString& masterPath, const wxString& title,
                    const wxString& column)
    {
        select(detail);
        ASSERT_TRUE(frame->GetMenuBar()->IsEnabled(idMapMasterColumns));
        script.live<MasterColumnDialog>("the master link dialog", {[=](MasterColumnDialog& d) {
            // The path is looked up in the dialog's own master tree, not in the frame's input
            // tree.
            const wxTreeItemId at = treeItemAt(*d.masterTree, masterPath);
            ASSERT_TRUE(at.IsOk()) << "in the dialog's tree";
            d.masterTree->SelectItem(at);
            d.titleText->ChangeValue(title);
            // The column must be one of the choice's entries, or the assertion fails before OK is
            // clicked.
            ASSERT_TRUE(d.columnChoice->SetStringSelection(column));
            clickById(d, wxID_OK);
        }});
        command(idMapMasterColumns);
    }

    // Input > Add virtual column on the selected table.
    void addVirtual(const wxString& table, const wxString& name, const wxString& column,
                    wxRadioButton* VirtualColumnDialog::*kind, const wxString& value)
    {
        select(table);
        script.live<VirtualColumnDialog>("the virtual column dialog", {[=](VirtualColumnDialog& d) {
            d.nameText->ChangeValue(name);
            (d.*kind)->SetValue(true);
            d.valueText->ChangeValue(value);
            ASSERT_TRUE(d.columnChoice->SetStringSelection(column));
            clickById(d, wxID_OK);
        }});
        command(idAddVirtualColumn);
    }
};

TEST_F(XmlRoad, ThreeLevelsWithLinksAndVirtualColumnsIntoThreeTables)
{
    // CHECKED defaults to 'dflt', so a stored [null] shows the virtual NULL column was written in
    // place of the default. ITEM has a two-column key; SERIAL has none.
    database->exec("create table PURCHASE (ID integer not null primary key, CUSTOMER varchar(20), "
                   "NOTE varchar(20), SOURCE varchar(10), CHECKED varchar(10) default 'dflt');"
                   "create table ITEM (PURCHASE_ID integer not null, POS integer not null, SKU varchar(10), "
                   "QTY integer, primary key (PURCHASE_ID, POS));"
                   "create table SERIAL (ITEM_SKU varchar(10) not null, CODE varchar(10) not null)");
    // Two purchases with three items and three serials. Ids and names are attributes, note and qty
    // are element text, and a serial is element text alone.
    const wxString file = writeFile("shop.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<shop>\n"
                                                "  <purchase id=\"1\" customer=\"Ann\">\n"
                                                "    <note>first</note>\n"
                                                "    <item pos=\"1\" sku=\"A-1\"><qty>2</qty>"
                                                "<serial>S1</serial><serial>S2</serial></item>\n"
                                                "    <item pos=\"2\" sku=\"B-2\"><qty>5</qty></item>\n"
                                                "  </purchase>\n"
                                                "  <purchase id=\"2\" customer=\"Bob\">\n"
                                                "    <note>second</note>\n"
                                                "    <item pos=\"1\" sku=\"C-3\"><qty>1</qty>"
                                                "<serial>S3</serial></item>\n"
                                                "  </purchase>\n"
                                                "</shop>\n");
    std::vector<std::function<void(MainWizard&)>> pages = {newProjectPage(), databasePage(),
                                                           inputFilePage(&MainWizard::formatXmlRadio, file)};
    for (auto& p : fieldDefaultsAndFinish())
        pages.push_back(p);
    startProgram(pages);
    // pagesSeen records every wizard page shown; the CSV test in the other file also passes the
    // delimited page.
    EXPECT_EQ(pagesSeen, (std::vector<P>{P::start, P::database, P::inputFile, P::fieldDefaults, P::final}))
        << "XML has no format page";
    ASSERT_NE(frame, nullptr);
    // treeText() is evaluated here, so any later failure shows the tree as the wizard left it,
    // before the edits below.
    SCOPED_TRACE(treeText());
    // Tables and fields of the same names are mapped automatically.
    EXPECT_EQ(mappingOf("shop/purchase"), "PURCHASE");
    // The trailing * marks ID and POS, the primary-key columns of their tables.
    EXPECT_EQ(mappingOf("shop/purchase/id"), "ID*");
    EXPECT_EQ(mappingOf("shop/purchase/customer"), "CUSTOMER");
    EXPECT_EQ(mappingOf("shop/purchase/note"), "NOTE");
    EXPECT_EQ(mappingOf("shop/purchase/item"), "ITEM");
    EXPECT_EQ(mappingOf("shop/purchase/item/pos"), "POS*");
    EXPECT_EQ(mappingOf("shop/purchase/item/qty"), "QTY");
    EXPECT_EQ(mappingOf("shop/purchase/item/serial"), "SERIAL");

    // The serial's element text to CODE, through Input > Map to database.
    select("shop/purchase/item/serial");
    script.live<MappingDialog>("the mapping dialog", {[](MappingDialog& d) {
        EXPECT_EQ(d.getTableName(), "SERIAL");
        // The element text is listed in the grid under the name "NodeData". If several rows match,
        // the last one wins; -1 stays when there is none.
        int textRow = -1;
        for (int r = 0; r < d.grid->GetNumberRows(); ++r)
            if (d.grid->GetCellValue(r, 0) == "NodeData")
                textRow = r;
        ASSERT_GE(textRow, 0) << "the element text is a field";
        d.grid->SetCellValue(textRow, 1, "CODE");
        clickById(d, wxID_OK);
    }});
    command(idMapToDatabase);
    EXPECT_EQ(mappingOf("shop/purchase/item/serial/NodeData"), "CODE");

    // Each detail gets its master's field.
    linkMaster("shop/purchase/item", "shop/purchase/id", "purchase_id", "PURCHASE_ID");
    // The serial level links to the item's sku, not to a key column, which shows a link can carry
    // any master field.
    linkMaster("shop/purchase/item/serial", "shop/purchase/item/sku", "item_sku", "ITEM_SKU");
    EXPECT_EQ(mappingOf("shop/purchase/item/purchase_id"), "PURCHASE_ID");
    EXPECT_EQ(mappingOf("shop/purchase/item/serial/item_sku"), "ITEM_SKU");
    // The link is stored as its own node kind beside the parsed fields.
    EXPECT_EQ(node("shop/purchase/item/purchase_id")->type, NodeKind::Link);

    // A fixed value, and NULL over the column's default.
    addVirtual("shop/purchase", "source", "SOURCE", &VirtualColumnDialog::valueRadio, "web");
    addVirtual("shop/purchase", "checked", "CHECKED", &VirtualColumnDialog::nullRadio, "");
    EXPECT_EQ(node("shop/purchase/source")->type, NodeKind::VirtualValue);
    EXPECT_EQ(node("shop/purchase/checked")->type, NodeKind::VirtualNull);

    options(quick(true, false));
    ShownBox question;
    script.box("the commit question", wxID_YES, &question);
    runImport();
    // The caption is "Import complete" here, unlike "Partial import" when records are skipped; the
    // message is printed if the check fails.
    EXPECT_EQ(question.caption, "Import complete") << question.message.utf8_string();
    EXPECT_TRUE(prompts.empty());
    // Each row's columns are joined by | and rows by ;, with NULL shown as [null].
    EXPECT_EQ(rows("PURCHASE", "ID, CUSTOMER, NOTE, SOURCE, CHECKED", "ID"),
              "1|Ann|first|web|[null];2|Bob|second|web|[null]");
    EXPECT_EQ(rows("ITEM", "PURCHASE_ID, POS, SKU, QTY", "PURCHASE_ID, POS"), "1|1|A-1|2;1|2|B-2|5;2|1|C-3|1");
    // B-2 has no serial elements, so it gives no SERIAL row; A-1's two serials both carry its sku.
    EXPECT_EQ(rows("SERIAL", "ITEM_SKU, CODE", "CODE"), "A-1|S1;A-1|S2;C-3|S3");
}

} // namespace
