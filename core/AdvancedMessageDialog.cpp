/*
 * Builds and runs a modal message box. MessageButtons holds up to three id and label pairs, with
 * -1 marking an empty slot, and creates the wxButtons for the dialog. Each button is bound to
 * OnButton, which maps its id to wxOK, wxCANCEL, wxYES or wxNO and ends the modal loop with that
 * answer. Escape and the close box end the loop with an answer fixed when the dialog is built,
 * based on which buttons exist. The heading and message are first measured balanced, then wrapped
 * to the wider of the two widths, so both share one width.
 */
#include "core/AdvancedMessageDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/StyleGuide.h"

// Every slot starts empty, so count() is 0 until a setter runs.
MessageButtons::MessageButtons()
    : firstId(-1), secondId(-1), thirdId(-1)
{
}

MessageButtons::MessageButtons(const wxString& okLabel)
    : MessageButtons()
{
    setFirst(wxID_OK, okLabel);
}

// Cancel goes in the third slot, not the second, so the second slot stays empty and count() is 2.
MessageButtons::MessageButtons(const wxString& okLabel, const wxString& cancelLabel)
    : MessageButtons()
{
    setFirst(wxID_OK, okLabel);
    setThird(wxID_CANCEL, cancelLabel);
}

// The slot order matters: the first button present becomes the default, so here Yes is the
// default.
MessageButtons::MessageButtons(const wxString& yesLabel, const wxString& noLabel, const wxString& cancelLabel)
    : MessageButtons()
{
    setFirst(wxID_YES, yesLabel);
    setSecond(wxID_NO, noLabel);
    setThird(wxID_CANCEL, cancelLabel);
}

void MessageButtons::setFirst(int id, const wxString& label)
{
    firstId = id;
    firstLabel = label;
}

void MessageButtons::setSecond(int id, const wxString& label)
{
    secondId = id;
    secondLabel = label;
}

void MessageButtons::setThird(int id, const wxString& label)
{
    thirdId = id;
    thirdLabel = label;
}

// Adds the three comparisons as 0 or 1 each; the OK-only constructor gives 1.
int MessageButtons::count() const
{
    return (firstId != -1) + (secondId != -1) + (thirdId != -1);
}

namespace {

// An empty slot gives null, which the dialog skips. A created button is a child of parent, and the
// parent window destroys it.
wxButton* createButton(wxWindow* parent, int id, const wxString& label)
{
    if (id == -1)
        return nullptr;
    return new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

}

wxButton* MessageButtons::createFirstButton(wxWindow* parent) const
{
    return createButton(parent, firstId, firstLabel);
}

wxButton* MessageButtons::createSecondButton(wxWindow* parent) const
{
    return createButton(parent, secondId, secondLabel);
}

wxButton* MessageButtons::createThirdButton(wxWindow* parent) const
{
    return createButton(parent, thirdId, thirdLabel);
}

// The dialog treats 0 as "not an answer" and stays open.
int messageAnswerForButton(int id)
{
    switch (id) {
    case wxID_OK:
        return wxOK;
    case wxID_CANCEL:
        return wxCANCEL;
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    default:
        return 0;
    }
}

// Looks at all three slots regardless of position. Yes, No and Cancel gives wxCANCEL; Yes and No
// gives wxNO; a box with only Yes gives wxCANCEL.
int messageAnswerForEscape(const MessageButtons& buttons)
{
    auto has = [&](int id) { return buttons.firstId == id || buttons.secondId == id || buttons.thirdId == id; };
    if (has(wxID_CANCEL))
        return wxCANCEL;
    if (has(wxID_NO))
        return wxNO;
    if (has(wxID_OK))
        return wxOK;
    return wxCANCEL;
}

// Compares the whole style value, so only exactly wxICON_ERROR or exactly wxICON_INFORMATION
// select those icons. For example, wxICON_ERROR | wxOK gives the warning icon.
wxArtID messageArtId(long style)
{
    if (style == wxICON_ERROR)
        return wxART_ERROR;
    if (style == wxICON_INFORMATION)
        return wxART_INFORMATION;
    return wxART_WARNING;
}

// The screen DC is owned by dc and gets the font once, so every measurement uses that font.
ScreenTextMeasurer::ScreenTextMeasurer(const wxFont& font)
    : dc(new wxScreenDC)
{
    dc->SetFont(font);
}

ScreenTextMeasurer::~ScreenTextMeasurer() = default;

wxSize ScreenTextMeasurer::textExtent(const wxString& line) const
{
    return dc->GetTextExtent(line);
}

wxSize ScreenTextMeasurer::multiLineExtent(const wxString& text) const
{
    return dc->GetMultiLineTextExtent(text);
}

// Each call opens a new screen DC just for the measurement.
wxString wrapMessageText(const wxString& text, const wxFont& font, int width, bool balance, wxSize* size)
{
    ScreenTextMeasurer measurer(font);
    return wrapMessageText(text, measurer, width, balance, size);
}

// escapeAnswer is computed from buttons before any control exists, so later changes to buttons do
// not affect it.
AdvancedMessageDialog::AdvancedMessageDialog(wxWindow* parent, const wxArtID& art, const wxString& heading,
                                             const wxString& message, const MessageButtons& buttons,
                                             const wxString& checkBoxLabel)
    : BaseDialog(parent, wxID_ANY, wxTheApp->GetAppDisplayName(), wxDefaultPosition, wxDefaultSize,
                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      checkBox(nullptr),
      escapeAnswer(messageAnswerForEscape(buttons))
{
    StyleGuide& guide = getStyleGuide();
    wxPanel* panel = getControlsPanel();

    wxBoxSizer* iconAndTexts = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBitmap* icon = new wxStaticBitmap(panel, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX),
                                              wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    iconAndTexts->Add(icon, 0);
    int iconMargin = guide.getMessageBoxIconMargin();
    iconAndTexts->Add(iconMargin, iconMargin, 0);
    wxBoxSizer* texts = new wxBoxSizer(wxVERTICAL);
    iconAndTexts->Add(texts, 0);

    wxStaticText* headingText = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                 wxDefaultSize, 0, "staticText");
    wxFont headingFont = headingText->GetFont();
    headingFont.SetWeight(wxFONTWEIGHT_BOLD);
    // Integer arithmetic: a 9 pt font becomes 12 pt, and 10 pt becomes 13 pt.
    headingFont.SetPointSize(headingFont.GetPointSize() * 4 / 3);
    headingText->SetFont(headingFont);
    texts->Add(headingText, 0, wxEXPAND);
    int textMargin = guide.getMessageBoxBetweenTextMargin();
    texts->Add(textMargin, textMargin, 0);
    wxStaticText* messageText = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                 wxDefaultSize, 0, "staticText");
    texts->Add(messageText, 0, wxEXPAND);
    // Without a label, checkBox stays null and isChecked reports false.
    if (!checkBoxLabel.empty()) {
        int checkMargin = guide.getCheckboxMargin(wxVERTICAL);
        texts->Add(checkMargin, checkMargin, 0);
        checkBox = new wxCheckBox(panel, wxID_ANY, checkBoxLabel, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "check");
        texts->Add(checkBox, 0, wxEXPAND);
    }

    // Both texts share the width of the wider balanced one.
    wxFont messageFont = messageText->GetFont();
    wxSize headingSize, messageSize;
    // Width 0 with balancing only measures the text into the size; the returned text is discarded.
    // The width actually used is chosen in the next steps.
    wrapMessageText(heading, headingFont, 0, true, &headingSize);
    wrapMessageText(message, messageFont, 0, true, &messageSize);
    int width = std::max(headingSize.x, messageSize.x);
    // Shown as written: an "&" in a file name is no mnemonic.
    headingText->SetLabelText(wrapMessageText(heading, headingFont, width, false));
    messageText->SetLabelText(wrapMessageText(message, messageFont, width, false));

    wxButton* first = buttons.createFirstButton(panel);
    wxButton* second = buttons.createSecondButton(panel);
    wxButton* third = buttons.createThirdButton(panel);
    wxButton* defaultButton = nullptr;
    // The first button present, in slot order, becomes the default and takes the focus, so Enter
    // presses it.
    for (wxButton* button : {first, second, third}) {
        if (!button)
            continue;
        button->Bind(wxEVT_BUTTON, &AdvancedMessageDialog::OnButton, this);
        if (!defaultButton)
            defaultButton = button;
    }
    if (defaultButton) {
        defaultButton->SetDefault();
        defaultButton->SetFocus();
    }

    layoutSizers(iconAndTexts, guide.createButtonSizer(first, third, second), false);

    // The char hook sees Escape before the focused control does.
    Bind(wxEVT_CHAR_HOOK, &AdvancedMessageDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &AdvancedMessageDialog::OnClose, this);
}

AdvancedMessageDialog::~AdvancedMessageDialog() = default;

bool AdvancedMessageDialog::isChecked() const
{
    // Must be read before the dialog is destroyed; showAdvancedMessage does this after ShowModal
    // returns.
    return checkBox && checkBox->GetValue();
}

// Unknown ids give 0 and keep the box open; when the box is not modal, a click does nothing.
void AdvancedMessageDialog::OnButton(wxCommandEvent& event)
{
    int answer = messageAnswerForButton(event.GetId());
    if (answer != 0 && IsModal())
        EndModal(answer);
}

void AdvancedMessageDialog::OnCharHook(wxKeyEvent& event)
{
    // Other keys are skipped on so the controls still receive them.
    if (event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    if (IsModal())
        EndModal(escapeAnswer);
}

// The event is not skipped, so the default close handling does not run. Outside a modal loop, the
// box stores escapeAnswer as its return code and hides.
void AdvancedMessageDialog::OnClose(wxCloseEvent&)
{
    if (IsModal()) {
        EndModal(escapeAnswer);
    } else {
        SetReturnCode(escapeAnswer);
        Hide();
    }
}

int showAdvancedMessage(wxWindow* parent, long style, const wxString& heading, const wxString& message,
                        const MessageButtons& buttons, bool* checked, const wxString& checkBoxLabel)
{
    // wxWindow::FindFocus returns null when no window has the focus, and the box then has no
    // parent.
    if (!parent)
        parent = wxWindow::FindFocus();
    // The box lives on the stack and is destroyed when this function returns.
    AdvancedMessageDialog box(parent, messageArtId(style), heading, message, buttons, checkBoxLabel);
    // The answer is the value EndModal received; ShowModal runs through the overridden Show, which
    // centres the box first.
    int answer = box.ShowModal();
    if (checked)
        *checked = box.isChecked();
    return answer;
}
