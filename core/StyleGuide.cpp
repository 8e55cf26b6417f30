/*
 * Gives fixed GTK pixel metrics and builds the right-aligned row of dialog buttons. One shared
 * instance serves every caller through getStyleGuide.
 */
#include "core/StyleGuide.h"

#include <wx/button.h>
#include <wx/sizer.h>

wxSizer* StyleGuideGTK::createButtonSizer(wxButton* affirmative, wxButton* cancel, wxButton* negative)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // The leading stretch spacer pushes all buttons to the right edge.
    row->AddStretchSpacer(1);
    int gap = getBetweenButtonsMargin(wxHORIZONTAL);
    bool first = true;
    // From left to right the order is negative, cancel, affirmative. A null button is skipped and
    // leaves no gap.
    for (wxButton* button : {negative, cancel, affirmative}) {
        if (!button)
            continue;
        // A gap goes only between two added buttons. With three buttons that makes two 6-pixel
        // gaps; with one button, none.
        if (!first)
            row->Add(gap, gap);
        row->Add(button, 0, 0, 0);
        first = false;
    }
    return row;
}

int StyleGuideGTK::getBetweenButtonsMargin(wxOrientation)
{
    return 6;
}

int StyleGuideGTK::getSpareMetricA()
{
    return 6;
}

int StyleGuideGTK::getSpareMetricB()
{
    return 6;
}

int StyleGuideGTK::getSpareMetricC()
{
    return 12;
}

int StyleGuideGTK::getDialogMargin(wxDirection)
{
    return 12;
}

int StyleGuideGTK::getSpareMetricD()
{
    return 12;
}

int StyleGuideGTK::getMessageBoxIconMargin()
{
    return 12;
}

int StyleGuideGTK::getMessageBoxBetweenTextMargin()
{
    return 24;
}

int StyleGuideGTK::getSpareMetricE(wxOrientation orientation)
{
    if (orientation == wxHORIZONTAL)
        return 12;
    if (orientation == wxVERTICAL)
        return 6;
    // Any other orientation, such as wxBOTH, gets 0.
    return 0;
}

int StyleGuideGTK::getCheckboxMargin(wxOrientation)
{
    return 18;
}

int StyleGuideGTK::getSpareMetricF()
{
    return 12;
}

StyleGuide& getStyleGuide()
{
    // Built on the first call, then shared by every later call.
    static StyleGuideGTK guide;
    return guide;
}
