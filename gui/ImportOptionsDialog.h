#pragma once
// "Data import": the choice every run starts with, between a quick import
// (insert new records, update existing ones, report errors) and a comparison
// whose results are chosen by status. Nothing is remembered between runs.

#include "engine/ImportRun.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxRadioButton;
class wxStaticText;
class wxUpdateUIEvent;

// The enabling rules of the dialog, apart from its controls.
struct ImportOptionsRules
{
    static bool importOptionsEnabled(bool quickImport) { return quickImport; }
    static bool compareOptionsEnabled(bool compare) { return compare; }
    // A quick import that would neither insert nor update does nothing.
    static bool startEnabled(bool compare, bool insertNew, bool updateExisting)
    {
        return compare || insertNew || updateExisting;
    }
};

class ImportOptionsDialog : public wxDialog
{
public:
    explicit ImportOptionsDialog(wxWindow* parent);
    ~ImportOptionsDialog() override;

    virtual void OnUpdateImportOptions(wxUpdateUIEvent& event);
    virtual void OnUpdateCompareOptions(wxUpdateUIEvent& event);
    virtual void OnUpdateStart(wxUpdateUIEvent& event);

    // The state of the controls of the chosen kind of run (the other
    // kind's boxes keep their ticks but are not read).
    RunOptions getRunOptions() const;

    wxPanel* panel;
    wxStaticText* heading;
    wxStaticText* compareLabel;
    wxRadioButton* quickImportRadio;
    wxCheckBox* insertCheck;
    wxCheckBox* updateCheck;
    wxCheckBox* reportErrorsCheck;
    wxRadioButton* compareRadio;
    wxCheckBox* identicalCheck;
    wxCheckBox* differentCheck;
    wxCheckBox* notFoundCheck;
    wxCheckBox* missingInInputCheck;
    wxButton* startButton;
    wxButton* cancelButton;
};
