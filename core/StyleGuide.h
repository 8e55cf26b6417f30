#pragma once
// Platform layout metrics (in pixels) and the standard row of dialog buttons.
#include <wx/defs.h>

class wxButton;
class wxSizer;

class StyleGuide
{
public:
    virtual wxSizer* createButtonSizer(wxButton* affirmative, wxButton* cancel, wxButton* negative) = 0;
    virtual int getBetweenButtonsMargin(wxOrientation orientation) = 0;
    virtual int getSpareMetricA() = 0;
    virtual int getSpareMetricB() = 0;
    virtual int getSpareMetricC() = 0;
    virtual int getDialogMargin(wxDirection side) = 0;
    virtual int getSpareMetricD() = 0;
    virtual int getMessageBoxIconMargin() = 0;
    virtual int getMessageBoxBetweenTextMargin() = 0;
    virtual int getSpareMetricE(wxOrientation orientation) = 0;
    virtual int getCheckboxMargin(wxOrientation orientation) = 0;
    virtual int getSpareMetricF() = 0;
    virtual ~StyleGuide() = default;
};

class StyleGuideGTK : public StyleGuide
{
public:
    // Right-aligned: negative, cancel, affirmative (each only when given).
    wxSizer* createButtonSizer(wxButton* affirmative, wxButton* cancel, wxButton* negative) override;
    int getBetweenButtonsMargin(wxOrientation orientation) override;
    int getSpareMetricA() override;
    int getSpareMetricB() override;
    int getSpareMetricC() override;
    int getDialogMargin(wxDirection side) override;
    int getSpareMetricD() override;
    int getMessageBoxIconMargin() override;
    int getMessageBoxBetweenTextMargin() override;
    int getSpareMetricE(wxOrientation orientation) override;
    int getCheckboxMargin(wxOrientation orientation) override;
    int getSpareMetricF() override;
};

// The shared style guide of this platform. It holds no toolkit objects.
StyleGuide& getStyleGuide();
