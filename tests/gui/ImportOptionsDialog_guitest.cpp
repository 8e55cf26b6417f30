// "Data import": its defaults, which controls are enabled by the choice of
// run, and what the run reads from it.
#include "gui/GuiTestHelpers.h"
#include "gui/ImportOptionsDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

namespace {

class OptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        // The dialog is created under a frame and never shown; its controls can be read and set
        // without showing it, and each test gets a fresh pair that TearDown destroys.
        dialog = new ImportOptionsDialog(frame);
    }
    void TearDown() override
    {
        dialog->Destroy();
        frame->Destroy();
    }
    // Enabled states are only checked after this runs: the update-UI pass over the dialog and
    // every child is where the enable rules are applied, so a changed tick or radio takes effect
    // only after it.
    void updateUi() { dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE); }
    // Setting a radio's value does not by itself re-run the enable rules, so each choice is
    // followed by an update.
    void choose(wxRadioButton* radio)
    {
        radio->SetValue(true);
        updateUi();
    }

    wxFrame* frame = nullptr;
    ImportOptionsDialog* dialog = nullptr;
};

} // namespace

TEST_F(OptionsDialogTest, OpensOnTheQuickImportWithItsDefaults)
{
    // Updated first, so the enabled states below reflect the quick import that the dialog opens
    // on.
    updateUi();
    EXPECT_EQ(dialog->GetTitle(), "Data import");
    EXPECT_TRUE(dialog->quickImportRadio->GetValue());
    EXPECT_FALSE(dialog->compareRadio->GetValue());
    struct Case
    {
        wxWindow* control;
        bool ticked, enabled;
        const char* why;
    };
    // Each check box with its expected tick and enabled state, and the reason printed when either
    // differs.
    const Case cases[] = {
        {dialog->insertCheck, true, true, "inserting is the usual job"},
        {dialog->updateCheck, false, true, "updating is asked for"},
        {dialog->reportErrorsCheck, true, true, "refused records are shown"},
        {dialog->identicalCheck, false, false, "compare options wait for the comparison"},
        {dialog->differentCheck, true, false, "ticked though disabled"},
        {dialog->notFoundCheck, true, false, "ticked though disabled"},
        {dialog->missingInInputCheck, false, false, "the slow scan is asked for"},
    };
    for (const Case& c : cases) {
        // Every control in the table is a check box, so the cast needs no check.
        auto* check = static_cast<wxCheckBox*>(c.control);
        EXPECT_EQ(check->GetValue(), c.ticked) << check->GetLabel() << ": " << c.why;
        EXPECT_EQ(check->IsEnabled(), c.enabled) << check->GetLabel() << ": " << c.why;
    }
    EXPECT_FALSE(dialog->compareLabel->IsEnabled());
    EXPECT_TRUE(dialog->startButton->IsEnabled());
    EXPECT_EQ(dialog->startButton->GetId(), wxID_OK);
    EXPECT_EQ(dialog->cancelButton->GetId(), wxID_CANCEL);

    // The options read from an untouched dialog must equal a default-constructed RunOptions, field
    // by field, so the dialog's opening state and RunOptions' own defaults cannot drift apart.
    const RunOptions options = dialog->getRunOptions();
    const RunOptions defaults;
    EXPECT_EQ(options.compare, defaults.compare);
    EXPECT_EQ(options.insertNew, defaults.insertNew);
    EXPECT_EQ(options.updateExisting, defaults.updateExisting);
    EXPECT_EQ(options.reportErrors, defaults.reportErrors);
    EXPECT_EQ(options.different, defaults.different);
    EXPECT_EQ(options.newRecords, defaults.newRecords);
}

TEST_F(OptionsDialogTest, StartNeedsSomethingToDo)
{
    struct Case
    {
        bool compare, insertNew, updateExisting;
        bool startEnabled;
        const char* why;
    };
    const Case cases[] = {
        {false, false, false, false, "an import that neither inserts nor updates"},
        {false, true, false, true, "insert alone"},
        {false, false, true, true, "update alone"},
        {true, false, false, true, "a comparison, whatever its boxes say"},
    };
    // The compare boxes are cleared once, so the comparison case enables Start by the choice of
    // run alone and not through a ticked box.
    dialog->identicalCheck->SetValue(false);
    dialog->differentCheck->SetValue(false);
    dialog->notFoundCheck->SetValue(false);
    for (const Case& c : cases) {
        choose(c.compare ? dialog->compareRadio : dialog->quickImportRadio);
        dialog->insertCheck->SetValue(c.insertNew);
        dialog->updateCheck->SetValue(c.updateExisting);
        // The update inside choose came before the ticks were set, so another is needed before
        // reading Start.
        updateUi();
        EXPECT_EQ(dialog->startButton->IsEnabled(), c.startEnabled) << c.why;
        // The same table is checked against the rule on its own, so the dialog and
        // ImportOptionsRules::startEnabled give the same answer for every case.
        EXPECT_EQ(ImportOptionsRules::startEnabled(c.compare, c.insertNew, c.updateExisting), c.startEnabled)
            << c.why;
    }
}

TEST_F(OptionsDialogTest, TheChosenRunEnablesItsOwnOptions)
{
    choose(dialog->compareRadio);
    EXPECT_FALSE(dialog->insertCheck->IsEnabled());
    EXPECT_FALSE(dialog->reportErrorsCheck->IsEnabled());
    EXPECT_TRUE(dialog->identicalCheck->IsEnabled());
    EXPECT_TRUE(dialog->missingInInputCheck->IsEnabled());
    EXPECT_TRUE(dialog->compareLabel->IsEnabled());
    // newRecords and notInInput come out true below: notInInput from the box ticked here,
    // newRecords with no box set in this test, from a default.
    dialog->identicalCheck->SetValue(true);
    dialog->missingInInputCheck->SetValue(true);
    dialog->differentCheck->SetValue(false);
    RunOptions options = dialog->getRunOptions();
    EXPECT_TRUE(options.compare);
    EXPECT_TRUE(options.identical);
    EXPECT_FALSE(options.different);
    EXPECT_TRUE(options.newRecords);
    EXPECT_TRUE(options.notInInput);

    choose(dialog->quickImportRadio);
    EXPECT_TRUE(dialog->insertCheck->IsEnabled());
    EXPECT_FALSE(dialog->identicalCheck->IsEnabled());
    // Going back to the quick import disables the compare boxes without clearing them, and the run
    // then reads compare false.
    EXPECT_TRUE(dialog->identicalCheck->GetValue()) << "disabled boxes keep their ticks";
    EXPECT_FALSE(dialog->getRunOptions().compare);
}

TEST_F(OptionsDialogTest, CloseBoxCancelsAndStartStarts)
{
    // The steps run while the dialog is modal; closing it by its close box must end it with
    // wxID_CANCEL.
    const int closed = showModalWithSteps(*dialog, {[this] { dialog->Close(); }});
    EXPECT_EQ(closed, wxID_CANCEL);
    // The same dialog is shown a second time; Start must end it with wxID_OK.
    const int started = showModalWithSteps(*dialog, {[this] { clickButton(dialog->startButton); }});
    EXPECT_EQ(started, wxID_OK);
}

TEST_F(OptionsDialogTest, EveryDialogStartsFromTheDefaults)
{
    // Changes made on one dialog must not reach a dialog created after it: each starts from its
    // defaults.
    choose(dialog->compareRadio);
    dialog->insertCheck->SetValue(false);
    ImportOptionsDialog second(frame);
    EXPECT_TRUE(second.quickImportRadio->GetValue());
    EXPECT_TRUE(second.insertCheck->GetValue());
}
