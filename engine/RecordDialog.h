#pragma once
// The per-record prompt of import and compare runs: what went wrong with a
// record, its values by database column, and Skip / Set null / Stop. An
// answer given with "Always show" unticked stands for its problem code until
// the next run.
//
//   RecordDialog::resetAnswers();                      // at the start of a run
//   int a = RecordDialog::ask(&values, msg, "INVALID_VALUE", false, true);
//   if (a == wxID_OK) ... skip;  else (wxID_APPLY) ... bind NULL
//   // Stop (button, close box, Escape) throws StopImportException("").

#include <wx/dialog.h>

#include <functional>
#include <utility>
#include <vector>

class RecordValues;
class wxCheckBox;
class wxCommandEvent;
class wxGrid;
class wxPanel;
class wxStaticText;

class RecordDialog : public wxDialog
{
public:
    RecordDialog(const RecordValues* values, const wxString& message, bool keysOnly,
                 bool allowSetNull);
    ~RecordDialog() override;

    // wxID_OK (skip) or wxID_APPLY (set null); 0 after a reset. Stop throws
    // StopImportException with an empty message and is never remembered.
    static int ask(const RecordValues* values, const wxString& message, const wxString& code,
                   bool keysOnly, bool allowSetNull, bool reset = false);
    // Forgets every remembered answer.
    static void resetAnswers();

    // Where prompts go instead of the dialog: for running without a display
    // and for tests. The source gets what the dialog would show and returns
    // the button (wxID_OK, wxID_APPLY or wxID_CANCEL) and the check box state.
    struct Prompt
    {
        const RecordValues* values; // the record itself
        wxString message;           // as shown (shownText)
        wxString code;
        bool keysOnly;
        bool allowSetNull;
        // The grid's rows as shown: column name and value.
        std::vector<std::pair<wxString, wxString>> rows;
    };
    struct Answer
    {
        int button;
        bool alwaysShow;
    };
    using AnswerSource = std::function<Answer(const Prompt&)>;
    // Installs a source (empty: the dialog again); returns the previous one.
    static AnswerSource setAnswerSource(AnswerSource source);

    // The record's entries the grid lists (columns mapped to the database;
    // with keysOnly only keys), each value as shown, "[null]" for none.
    static std::vector<std::pair<wxString, wxString>> shownRows(const RecordValues* values, bool keysOnly);

    void doLayout(wxGrid* grid, int labelWidth, bool allowSetNull);
    void OnSetNull(wxCommandEvent& event);
    bool isAlwaysShowChecked() const;

    // Rows shown before the dialog takes its size; further rows scroll.
    static constexpr int rowsBeforeLayout = 12;

    wxGrid* getGrid() const { return grid; }
    wxCheckBox* getAlwaysShowCheck() const { return alwaysShowCheck; }
    wxStaticText* getMessageText() const { return messageText; }

private:
    wxCheckBox* alwaysShowCheck = nullptr;
    wxPanel* panel = nullptr;
    wxStaticText* messageText = nullptr;
    wxGrid* grid = nullptr;
};

// The window a prompt goes over: the active top-level window when it takes
// input, else the newest shown one that does (the progress dialog during a
// run, which leaves the main window disabled), else the application's top
// window.
wxWindow* recordPromptParent();
