/*
 * Checks the icon lists that assignTreeImages gives tree controls by sampling pixel colours. hueAt
 * sorts one pixel into a coarse colour class, and hasHue and countHue scan a whole image with it.
 * The test then checks each icon's colours and shape at chosen points.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

#include "core/TreeIcons.h"

namespace {

enum class Hue { none, grey, blue, green, gold, purple, red };

// The checks run in order and the first match wins. A pixel is none if its mask makes it
// transparent or its alpha is below 128. It is grey if red is within 12 of green and green within
// 12 of blue. After that come gold, then purple, then the largest channel. So (200,160,40) is
// gold, although red is its largest channel.
Hue hueAt(const wxImage& image, int x, int y)
{
    if (image.HasMask() && image.IsTransparent(x, y))
        return Hue::none;
    if (image.HasAlpha() && image.GetAlpha(x, y) < 128)
        return Hue::none;
    int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    if (std::abs(r - g) < 12 && std::abs(g - b) < 12)
        return Hue::grey;
    if (r > 150 && g > 100 && b < 80)
        return Hue::gold;
    if (r > g + 30 && b > g + 30)
        return Hue::purple;
    if (b > r && b > g)
        return Hue::blue;
    if (g > r && g > b)
        return Hue::green;
    if (r > g && r > b)
        return Hue::red;
    return Hue::none;
}

bool hasHue(const wxImage& image, Hue hue)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (hueAt(image, x, y) == hue)
                return true;
    return false;
}

int countHue(const wxImage& image, Hue hue)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += hueAt(image, x, y) == hue;
    return n;
}

}

TEST(TreeIcons, EachTreeGetsItsOwnListOfSixIconsInIndexOrder)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "trees");
    wxTreeCtrl* first = new wxTreeCtrl(frame, wxID_ANY);
    wxTreeCtrl* second = new wxTreeCtrl(frame, wxID_ANY);
    assignTreeImages(first);
    assignTreeImages(second);

    wxImageList* images = first->GetImageList();
    ASSERT_NE(images, nullptr);
    EXPECT_NE(images, second->GetImageList()) << "a list per tree, owned by the tree";
    ASSERT_EQ(images->GetImageCount(), treeIconCount);
    int w = 0, h = 0;
    images->GetSize(0, w, h);
    EXPECT_EQ(wxSize(w, h), wxSize(16, 16));

    wxImage root = images->GetBitmap(treeIconRoot).ConvertToImage();
    EXPECT_EQ(hueAt(root, 8, 8), Hue::grey);
    // A transparent corner but a grey edge midpoint: the disc reaches the edge of the 16 by 16
    // square.
    EXPECT_EQ(hueAt(root, 0, 0), Hue::none) << "a disc, not a square";
    EXPECT_EQ(hueAt(root, 0, 8), Hue::grey) << "filling the square";

    wxImage table = images->GetBitmap(treeIconTable).ConvertToImage();
    EXPECT_TRUE(hasHue(table, Hue::blue));
    EXPECT_TRUE(hasHue(table, Hue::green));
    // A channel sum of 765 means pure white.
    EXPECT_EQ(table.GetRed(2, 7) + table.GetGreen(2, 7) + table.GetBlue(2, 7), 3 * 255) << "white cells";

    struct Dot { int index; Hue hue; };
    for (Dot dot : {Dot{treeIconField, Hue::green}, Dot{treeIconVirtual, Hue::purple}, Dot{treeIconLink, Hue::red}}) {
        wxImage image = images->GetBitmap(dot.index).ConvertToImage();
        EXPECT_EQ(hueAt(image, 8, 8), dot.hue) << dot.index;
        EXPECT_EQ(hueAt(image, 2, 8), Hue::none) << "a small dot in the centre: " << dot.index;
        // A 16 by 16 image has 256 pixels, so this means every pixel is either the dot's hue or
        // classed none.
        EXPECT_EQ(countHue(image, Hue::none), 256 - countHue(image, dot.hue)) << dot.index;
    }

    wxImage key = images->GetBitmap(treeIconKey).ConvertToImage();
    EXPECT_GT(countHue(key, Hue::gold), 20);
    // Destroy also takes the child trees, and with them the lists they own.
    frame->Destroy();
}
