#pragma once
// The program's rich message box: icon, bold heading, detail text, one to
// three buttons and an optional check box.
#include <memory>

#include <wx/artprov.h>
#include <wx/font.h>

#include "core/BaseDialog.h"
#include "core/MessageTextWrap.h"

class wxButton;
class wxCheckBox;
class wxDC;

// The buttons of a message box; an id of -1 means the button is absent.
class MessageButtons
{
public:
    MessageButtons();
    // OK.
    explicit MessageButtons(const wxString& okLabel);
    // OK and Cancel.
    MessageButtons(const wxString& okLabel, const wxString& cancelLabel);
    // Yes, No and Cancel.
    MessageButtons(const wxString& yesLabel, const wxString& noLabel, const wxString& cancelLabel);

    void setFirst(int id, const wxString& label);
    void setSecond(int id, const wxString& label);
    void setThird(int id, const wxString& label);
    int count() const;

    wxButton* createFirstButton(wxWindow* parent) const;
    wxButton* createSecondButton(wxWindow* parent) const;
    wxButton* createThirdButton(wxWindow* parent) const;

    int firstId;
    wxString firstLabel;
    int secondId;
    wxString secondLabel;
    int thirdId;
    wxString thirdLabel;
};

// The message-box answer (wxOK, wxCANCEL, wxYES, wxNO) of a button id; 0 for
// any other id.
int messageAnswerForButton(int id);
// The answer of Escape and the close box: Cancel, else No, else OK when the
// box has only that; never Yes.
int messageAnswerForEscape(const MessageButtons& buttons);
// The art of a message-box style: error, information, else warning.
wxArtID messageArtId(long style);

// Measures on a screen device context in the given font.
class ScreenTextMeasurer : public TextMeasurer
{
public:
    explicit ScreenTextMeasurer(const wxFont& font);
    ~ScreenTextMeasurer() override;
    wxSize textExtent(const wxString& line) const override;
    wxSize multiLineExtent(const wxString& text) const override;

private:
    std::unique_ptr<wxDC> dc;
};

wxString wrapMessageText(const wxString& text, const wxFont& font, int width, bool balance,
                         wxSize* size = nullptr);

class AdvancedMessageDialog : public BaseDialog
{
public:
    AdvancedMessageDialog(wxWindow* parent, const wxArtID& art, const wxString& heading,
                          const wxString& message, const MessageButtons& buttons,
                          const wxString& checkBoxLabel);
    ~AdvancedMessageDialog() override;

    bool isChecked() const;
    void OnButton(wxCommandEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxCheckBox* checkBox;
    int escapeAnswer;
};

// Builds the box, runs it modally and returns the answer code. Without a
// parent the window with the focus is the parent. When checked is given it
// receives the state of the check box.
int showAdvancedMessage(wxWindow* parent, long style, const wxString& heading, const wxString& message,
                        const MessageButtons& buttons, bool* checked = nullptr,
                        const wxString& checkBoxLabel = wxEmptyString);
