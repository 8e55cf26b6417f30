/*
 * Builds the import wizard's pages, links them into their order, maps pages to identifiers and
 * back, and runs the checks behind Next. createPages links start, database and the input-file
 * page, lets both format pages lead back to the input-file page and on to the field defaults, and
 * adds every page to the page-area sizer. The input-file page's successor is asked of
 * getPageAfterInputFile each time, from the format radio buttons. OnPageChanging asks forwardCheck
 * which test the page being left needs, runs it through runGuarded, and vetoes the change when it
 * fails.
 */
#include "wizard/MainWizard.h"

#include "core/Errors.h"
#include "ibpp/ibpp.h"
#include "wizard/FileTextControl.h"
#include "wizard/FixWidthImportCtrl.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

MainWizard::MainWizard(wxWindow* parent)
    : wxWizard(parent, wxID_ANY, _("Data import wizard"), wxNullBitmap, wxDefaultPosition,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    createPages();
    // Takes the freshly created controls' values as the defaults; it needs createPages first,
    // since the controls exist only after it.
    saveSettings(controlDefaults);
    // At start-up the main window may reach the screen after the wizard and
    // cover it: once shown, the wizard puts itself on top.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // Skipped so that other handlers of the show event still run.
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { Raise(); });
    });
    // "Reuse" is preselected only while the last project's file still exists; otherwise the
    // creation default stays.
    if (wxFileExists(ProjectSettings::getLastProjectPath()))
        reuseRadio->SetValue(true);
}

MainWizard::~MainWizard() = default;

InputFilePage::InputFilePage(MainWizard* wizard, wxWizardPage* previousPage)
    : wxWizardPage(wizard), previousPage(previousPage), wizard(wizard)
{
}

void MainWizard::createPages()
{
    wxWizardPageSimple* start = createStartPage();
    wxWizardPageSimple* database = createDatabasePage();
    // The database page is passed as this page's fixed previous page because InputFilePage answers
    // GetPrev itself.
    inputFilePage = createInputFilePage(database);
    wxWizardPageSimple* fixedWidth = createFixedWidthPage();
    wxWizardPageSimple* delimited = createCsvPage();
    wxWizardPageSimple* fieldDefaults = createFieldDefaultsPage();
    wxWizardPageSimple* finalPage = createFinalPage();

    start->SetNext(database);
    database->SetPrev(start);
    database->SetNext(inputFilePage);
    // Both format pages go back to the input-file page and forward to the field defaults.
    for (wxWizardPageSimple* format : {fixedWidth, delimited}) {
        format->SetPrev(inputFilePage);
        format->SetNext(fieldDefaults);
    }
    // Back from the field defaults returns to the input-file page, whichever format page was
    // passed on the way.
    fieldDefaults->SetPrev(inputFilePage);
    fieldDefaults->SetNext(finalPage);
    finalPage->SetPrev(fieldDefaults);

    // Index order must match getPage, getPageId and run: 0 start, 1 database, 2 fixed-width, 3
    // delimited, 4 field defaults, 5 final. The input-file page is kept apart because it is not a
    // wxWizardPageSimple.
    wxWizardPageSimple* ordered[6] = {start, database, fixedWidth, delimited, fieldDefaults, finalPage};
    for (int i = 0; i < 6; ++i) {
        pages[i] = ordered[i];
        GetPageAreaSizer()->Add(ordered[i]);
    }
    GetPageAreaSizer()->Add(inputFilePage);
}

bool MainWizard::run(bool fromDatabasePage)
{
    // Index 1 is the database page.
    return RunWizard(pages[fromDatabasePage ? 1 : 0]);
}

wxWizardPage* MainWizard::getPage(WizardPageId id)
{
    switch (id) {
    case WizardPageId::start:
        return pages[0];
    case WizardPageId::database:
        return pages[1];
    case WizardPageId::inputFile:
        return inputFilePage;
    case WizardPageId::fixedWidth:
        return pages[2];
    case WizardPageId::delimited:
        return pages[3];
    case WizardPageId::fieldDefaults:
        return pages[4];
    case WizardPageId::final:
        return pages[5];
    case WizardPageId::none:
        break;
    }
    return nullptr;
}

WizardPageId MainWizard::getPageId(const wxWizardPage* page) const
{
    static const WizardPageId ids[6] = {WizardPageId::start, WizardPageId::database,
                                        WizardPageId::fixedWidth, WizardPageId::delimited,
                                        WizardPageId::fieldDefaults, WizardPageId::final};
    // A null page matches nothing and gives none.
    if (page && page == inputFilePage)
        return WizardPageId::inputFile;
    for (int i = 0; i < 6; ++i)
        if (page && page == pages[i])
            return ids[i];
    return WizardPageId::none;
}

wxWizardPage* MainWizard::getPageAfterInputFile()
{
    // Decided on each call from the format radio buttons, so a change of format changes where Next
    // goes without relinking pages.
    return getPage(nextPage(WizardPageId::inputFile,
                            inputFormatOf(formatXmlRadio->GetValue(), formatCsvRadio->GetValue())));
}

StartChoice MainWizard::selectedStartChoice() const
{
    if (loadRadio->GetValue())
        return StartChoice::loadFile;
    if (reuseRadio->GetValue())
        return StartChoice::reuseLast;
    return StartChoice::createNew;
}

WizardChoices MainWizard::currentChoices() const
{
    WizardChoices c;
    c.startChoice = selectedStartChoice();
    c.format = inputFormatOf(formatXmlRadio->GetValue(), formatCsvRadio->GetValue());
    c.fixedRecordLength = fixedRecordLengthRadio->GetValue();
    c.recordLength = flatRecLenSpin->GetValue();
    c.firstRecordOffset = firstRecordOffsetSpin->GetValue();
    return c;
}

bool runGuarded(const std::function<bool()>& work)
{
    // The database exception is caught before std::exception so that it gets the database box;
    // anything else gets the unexpected-error box.
    try {
        return work();
    } catch (const IBPP::Exception& e) {
        showDatabaseExceptionBox(e);
    } catch (const std::exception& e) {
        showUnexpectedExceptionBox(e);
    } catch (...) {
        showUnexpectedExceptionBox(TovError(_("Unknown error")));
    }
    return false;
}

void MainWizard::OnPageChanging(wxWizardEvent& event)
{
    // Going back never tests anything.
    if (!event.GetDirection())
        return;
    // The page being left and the controls' choices decide which single test, if any, this step
    // runs.
    const ForwardCheck check = forwardCheck(getPageId(event.GetPage()), currentChoices());
    bool passed = true;
    switch (check.kind) {
    // All three start-page choices share one check, which branches on the selected choice itself.
    case ForwardCheck::loadProjectFromText:
    case ForwardCheck::loadLastProject:
    case ForwardCheck::startNewProject:
        passed = runGuarded([this] { return leaveStartPage(); });
        break;
    case ForwardCheck::testConnection:
        passed = runGuarded([this] { return testConnection(); });
        break;
    case ForwardCheck::loadSample:
        // check is captured by value so the lambda uses the sample offset and record length
        // forwardCheck chose; true asks for the failure to be reported.
        passed = runGuarded([this, check] {
            return loadInputSample(true, check.sampleOffset, check.sampleRecordLength);
        });
        break;
    case ForwardCheck::checkDelimiter:
        passed = runGuarded([this] { return leaveDelimitedPage(); });
        break;
    case ForwardCheck::checkFormats:
        passed = runGuarded([this] { return leaveFieldDefaultsPage(); });
        break;
    case ForwardCheck::none:
        break;
    }
    // A veto keeps the wizard on the page being left.
    if (!passed)
        event.Veto();
}
