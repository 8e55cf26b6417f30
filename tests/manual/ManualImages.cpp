// Takes the pictures of the user manual (res/manual/*.png) from the program's
// own windows filled with sample data; run by scripts/make_manual_images.sh
// under a virtual display, one picture per process (the screen is read once
// per process). Not part of the test suite.
//
// Each picture is taken at one and a half times its size in the manual and
// scaled down, so the scaling keeps the proportions.
#include "compare/CompareDialog.h"
#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "engine/RecordDialog.h"
#include "engine/RecordProcessor.h"
#include "engine/RecordValues.h"
#include "gui/MainFrame.h"
#include "support/TempDatabase.h"
#include "wizard/FileTextControl.h"
#include "wizard/FixWidthImportCtrl.h"
#include "wizard/MainWizard.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

wxString outputFolder()
{
    wxString dir;
    if (!wxGetEnv("QV_MANUAL_IMAGES", &dir))
        dir = ".";
    return dir;
}

// Lets the toolkit lay out and paint; a tool, not a test, so waiting is fine.
void settle()
{
    for (int i = 0; i < 30; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(15);
    }
}

// The size to give a window whose picture is `width` x `height`.
wxSize shotSize(int width, int height)
{
    return wxSize(width * 3 / 2, height * 3 / 2);
}

// Copies the screen area of `area` (screen coordinates), cut from its top left
// to the picture's proportions, scales it and saves it as `name`.
void savePicture(const wxRect& area, const char* name, int width, int height)
{
    wxRect cut = area;
    if (cut.width * height > cut.height * width)
        cut.width = cut.height * width / height;
    else
        cut.height = cut.width * height / width;
    wxBitmap bitmap(cut.GetSize(), 24);
    {
        wxMemoryDC target(bitmap);
        wxScreenDC screen;
        target.Blit(0, 0, cut.width, cut.height, &screen, cut.x, cut.y);
    }
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    const wxString path = wxFileName(outputFolder(), name).GetFullPath();
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path.utf8_str();
}

void shootWindow(wxWindow* window, const char* name, int width, int height)
{
    window->Raise();
    settle();
    if (wxGetEnv("QV_MANUAL_DEBUG", nullptr)) {
        const wxRect r = window->GetScreenRect();
        printf("%s at %d,%d %dx%d shown=%d\n", name, r.x, r.y, r.width, r.height, window->IsShownOnScreen());
        savePicture(wxRect(0, 0, 1280, 1024), "screen.png", 1280, 1024);
    }
    savePicture(window->GetScreenRect(), name, width, height);
}

// Destruction waits for idle time: hidden first, so that the window never
// covers the next picture.
void close(wxWindow* window)
{
    window->Hide();
    window->Destroy();
    settle();
}

// The sample database: customers with orders and order lines.
class Pictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.exec("create table CUSTOMERS (ID integer not null primary key, NAME varchar(40), "
               "CITY varchar(30), BALANCE numeric(15,2));"
               "create table ORDERS (ORDER_NO integer not null primary key, CUSTOMER_ID integer, "
               "ORDER_DATE date);"
               "create table ORDER_LINES (ORDER_NO integer not null, LINE_NO integer not null, "
               "PRODUCT varchar(40), QUANTITY integer, primary key (ORDER_NO, LINE_NO));"
               "insert into CUSTOMERS values (1, 'Ann Baker', 'Leeds', 120.5);"
               "insert into CUSTOMERS values (2, 'Bruno Costa', 'Lisbon', 0);"
               "insert into CUSTOMERS values (3, 'Chen Wei', 'Suzhou', 75);"
               "insert into CUSTOMERS values (5, 'Eva Novak', 'Brno', 12.25)");
        DatabaseSession& s = getDatabaseSession();
        ASSERT_TRUE(s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                              stdToWx(t.password()), "UTF8"));
        s.acceptCandidate();
    }
    void TearDown() override { releaseDatabaseSession(); }

    // The main window with the sample XML file loaded and mapped by name.
    MainFrame* openProject()
    {
        MainFrame* frame = new MainFrame();
        frame->SetSize(shotSize(600, 459));
        frame->Show();
        {
            // The wizard's defaults, as a new project has them.
            MainWizard* wizard = new MainWizard(frame);
            wizard->saveSettings(frame->settings);
            wizard->Destroy();
        }
        frame->settings.set("case", "1");
        frame->settings.set("input_file", sampleFile("customers.xml"));
        frame->SetTitle("customers.dip - " + getAppTitle());
        frame->loadDatabaseTree();
        EXPECT_TRUE(frame->loadXmlFile(sampleFile("customers.xml")));
        const wxTreeItemId root = frame->inputTree->GetRootItem();
        frame->autoMapTree(root);
        frame->inputTree->ExpandAll();
        frame->databaseTree->ExpandAll();
        return frame;
    }

    static wxString sampleFile(const char* name)
    {
        return wxFileName(QV_TEST_DATA_DIR "/manual", name).GetFullPath();
    }

    // Shows one page of a fresh wizard, sets its fields, and takes it.
    void shootWizardPage(WizardPageId id, const char* name,
                         const std::function<void(MainWizard&)>& fill)
    {
        MainWizard* wizard = new MainWizard(nullptr);
        fill(*wizard);
        wizard->CallAfter([wizard, name] {
            wizard->SetSize(shotSize(400, 313));
            wizard->Layout();
            wizard->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            shootWindow(wizard, name, 400, 313);
            wizard->EndModal(wxID_CANCEL);
        });
        wizard->RunWizard(wizard->getPage(id));
        close(wizard);
    }

    // Selects the input item reached by the names below the root.
    static void selectInput(MainFrame* frame, std::initializer_list<const char*> path)
    {
        wxTreeCtrl* tree = frame->inputTree;
        wxTreeItemId item = tree->GetRootItem();
        for (const char* name : path) {
            wxTreeItemIdValue cookie;
            wxTreeItemId child = tree->GetFirstChild(item, cookie);
            while (child.IsOk() && !tree->GetItemText(child).Trim().StartsWith(name))
                child = tree->GetNextChild(item, cookie);
            ASSERT_TRUE(child.IsOk()) << name;
            item = child;
        }
        tree->SelectItem(item);
    }

    // Takes one child window of the main window, then closes the window.
    static void shootPart(MainFrame* frame, wxWindow* part, const char* name, int width, int height)
    {
        frame->Raise();
        settle();
        savePicture(part->GetScreenRect(), name, width, height);
        close(frame);
    }

    // Runs a command of the main window and takes the modal dialog it opens.
    static void shootModal(MainFrame* frame, int commandId, const char* name, int width, int height)
    {
        bool taken = false;
        frame->CallAfter([&taken, name, width, height] {
            wxDialog* dialog = nullptr;
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal())
                    dialog = d;
            if (!dialog)
                return;
            dialog->SetSize(shotSize(width, height));
            dialog->Layout();
            shootWindow(dialog, name, width, height);
            taken = true;
            dialog->EndModal(wxID_CANCEL);
        });
        frame->ProcessCommand(commandId);
        EXPECT_TRUE(taken) << name << ": the command opened no dialog";
        close(frame);
    }

    TempDatabase t;
};

TEST_F(Pictures, MainWindow)
{
    MainFrame* frame = openProject();
    shootWindow(frame, "quorvane_main_screen_small.png", 600, 459);
    close(frame);
}

TEST_F(Pictures, WizardDatabasePage)
{
    shootWizardPage(WizardPageId::database, "db_settings_small.png", [](MainWizard& w) {
        w.serverText->SetValue("localhost");
        w.databasePathText->SetValue("/srv/firebird/shop.fdb");
        w.userText->SetValue("SYSDBA");
        w.passwordText->SetValue("password");
        w.databaseCharsetCombo->SetValue("UTF8");
    });
}

TEST_F(Pictures, WizardInputFilePage)
{
    shootWizardPage(WizardPageId::inputFile, "input_file_settings_small.png", [](MainWizard& w) {
        w.formatCsvRadio->SetValue(true);
        w.inputFileText->SetValue("/home/ann/customers.csv");
        w.fileCharsetCombo->SetValue("CP1252");
    });
}

TEST_F(Pictures, WizardFieldDefaultsPage)
{
    shootWizardPage(WizardPageId::fieldDefaults, "default_field_settings_small.png", [](MainWizard&) {});
}

TEST_F(Pictures, DataComparer)
{
    t.exec("create table CUSTOMER_LIST (ID integer not null primary key, NAME varchar(40), "
           "CITY varchar(30));"
           "insert into CUSTOMER_LIST select ID, NAME, CITY from CUSTOMERS");
    getDatabaseSession().startTransaction();
    std::vector<std::unique_ptr<NodeData>> nodes;
    auto column = [&nodes](const wxString& dbName, bool key) {
        nodes.push_back(std::make_unique<NodeData>(dbName.Lower(), false, true, "%Y-%m-%d   ",
                                                   "%H:%M:%S   ", "%Y-%m-%d %H:%M:%S", "."));
        nodes.back()->dbName = dbName;
        nodes.back()->primaryKey = key;
        return nodes.back().get();
    };
    NodeData* table = column("CUSTOMERS", false);
    NodeData* id = column("ID", true);
    NodeData* name = column("NAME", false);
    NodeData* city = column("CITY", false);
    NodeData* balance = column("BALANCE", false);

    CompareDialog* dialog = new CompareDialog(nullptr);
    CompareResultMap& map = *dialog->getResults();
    map[table] = std::make_unique<DataGridRows>();
    CompareRecordProcessor p(true, true, true, true);
    p.setResults(map[table].get());
    for (NodeData* n : {id, name, city, balance})
        p.addColumn(n);
    p.prepare("CUSTOMERS");
    const wchar_t* records[][4] = {{L"1", L"Ann Baker", L"Leeds", L"120.50"},
                                   {L"2", L"Bruno Costa", L"Porto", L"0"},
                                   {L"4", L"Dana Green", L"Cork", L"30"},
                                   {L"5", L"Eva Novak", L"Brno", L"12.25"}};
    for (const auto& record : records) {
        RecordValues values;
        NodeData* columns[4] = {id, name, city, balance};
        for (int i = 0; i < 4; ++i)
            values.setValue(columns[i], record[i]);
        p.processRecord(values);
    }
    struct NoScan : CompareRecordProcessor::ScanProgress
    {
        bool pulse(const wxString&) override { return true; }
    } scan;
    p.findMissing(scan);
    getDatabaseSession().commit();
    dialog->addPages();
    dialog->SetSize(shotSize(500, 370));
    dialog->Show();
    shootWindow(dialog, "data_comparer_small.png", 500, 370);
    close(dialog);
}

TEST_F(Pictures, WizardDelimitedPage)
{
    shootWizardPage(WizardPageId::delimited, "csv_settings_small.png", [](MainWizard& w) {
        w.formatCsvRadio->SetValue(true);
        w.inputFileText->SetValue(sampleFile("customers.csv"));
        w.fileCharsetCombo->SetValue("UTF-8");
        MainWizard::setControlValue(&w, "delimsemicolon", "1");
        MainWizard::setControlValue(&w, "firstlinecolnames", "1");
        w.loadInputSample(false, 0, 0);
    });
}

TEST_F(Pictures, WizardFixedWidthPage)
{
    shootWizardPage(WizardPageId::fixedWidth, "flat_file_settings_small.png", [](MainWizard& w) {
        w.formatFlatFileRadio->SetValue(true);
        w.inputFileText->SetValue(sampleFile("customers.txt"));
        w.fileCharsetCombo->SetValue("UTF-8");
        w.loadInputSample(false, 0, 0);
        w.ruler->setMarkers({4, 20, 32});
    });
}

TEST_F(Pictures, PropertiesGrid)
{
    MainFrame* frame = openProject();
    selectInput(frame, {"shop", "customers", "city"});
    auto* node = dynamic_cast<NodeData*>(frame->inputTree->GetItemData(frame->inputTree->GetSelection()));
    ASSERT_NE(node, nullptr);
    node->includeWhenComparing = false;
    frame->fillPropertiesGrid();
    // The picture is cut from the top of the area: start it a few rows above
    // the row it is about.
    wxGrid* grid = frame->propertiesGrid;
    int first = 0;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        if (grid->GetRowLabelValue(row) == "Include when comparing")
            first = std::max(0, row - 4);
    }
    frame->SetSize(wxSize(900, 1000));
    frame->Raise();
    settle();
    wxRect area = grid->GetScreenRect();
    if (wxGetEnv("QV_MANUAL_DEBUG", nullptr))
        printf("grid %d,%d %dx%d first %d at %d\n", area.x, area.y, area.width, area.height, first,
               grid->CellToRect(first, 0).y);
    const int skip = grid->GetColLabelSize() + grid->CellToRect(first, 0).y;
    area.y += skip;
    area.height -= skip;
    savePicture(area, "compare_off_small.png", 344, 195);
    close(frame);
}

TEST_F(Pictures, DataSample)
{
    MainFrame* frame = openProject();
    selectInput(frame, {"shop", "customers"});
    frame->ProcessCommand(idShowDataSample);
    wxWindow* sample = nullptr;
    for (wxWindow* w : frame->GetChildren())
        if (w->GetName() == "dialog" && w->IsShown())
            sample = w;
    ASSERT_NE(sample, nullptr);
    sample->SetSize(shotSize(400, 313));
    shootWindow(sample, "data_sample_small.png", 400, 313);
    close(sample);
    close(frame);
}

TEST_F(Pictures, MasterColumns)
{
    MainFrame* frame = openProject();
    selectInput(frame, {"shop", "customers", "orders"});
    shootModal(frame, idMapMasterColumns, "master_link_small.png", 340, 267);
}

TEST_F(Pictures, VirtualColumn)
{
    MainFrame* frame = openProject();
    selectInput(frame, {"shop", "customers"});
    shootModal(frame, idAddVirtualColumn, "virtual_column_small.png", 350, 306);
}

TEST_F(Pictures, DataImport)
{
    MainFrame* frame = openProject();
    shootModal(frame, idRunImport, "data_import_small.png", 350, 322);
}


}
