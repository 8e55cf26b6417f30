/*
 * Builds the trees' image lists from six XPM pictures kept in this file. The pictures are held in
 * the order of the TreeIcon enum, so an enum value is also the picture's index in a list.
 * assignTreeImages turns each picture into an icon and hands the finished list to a tree.
 * getTreeIconBitmap gives one picture as a bitmap, for image lists built elsewhere.
 */
#include "core/TreeIcons.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/imaglist.h>
#include <wx/treectrl.h>

namespace {

// 16 by 16 pictures, transparent where "None".
static const char* const rootIcon[] = {
    "16 16 10 1",
    "  c None",
    "a c #e8e8e8",
    "b c #d4d4d4",
    "c c #c0c0c0",
    "d c #acacac",
    "e c #989898",
    "f c #848484",
    "g c #707070",
    "h c #5c5c5c",
    "o c #505050",
    "      oooo      ",
    "    oddddeeo    ",
    "  ooccccddefoo  ",
    "  ocbbbccdeefo  ",
    " ocbbabbcddefgo ",
    " dcbaaabcddefgg ",
    "odcbbabbcddefggo",
    "odccbbbccdeefgho",
    "oddcccccddeffgho",
    "oedddddddeefggho",
    " eeedddeeeffghh ",
    " ofeeeeefffghho ",
    "  offffffgghho  ",
    "  oogggggghhoo  ",
    "    ogghhhho    ",
    "      oooo      "
};

static const char* const tableIcon[] = {
    "16 16 4 1",
    "  c None",
    "B c #2050b0",
    "G c #40a040",
    "W c #ffffff",
    "                ",
    "                ",
    "BBBBBBBBBBBBBBBB",
    "BGGGGBGGGGBGGGGB",
    "BGGGGBGGGGBGGGGB",
    "BBBBBBBBBBBBBBBB",
    "BWWWWBWWWWBWWWWB",
    "BWWWWBWWWWBWWWWB",
    "BBBBBBBBBBBBBBBB",
    "BWWWWBWWWWBWWWWB",
    "BWWWWBWWWWBWWWWB",
    "BBBBBBBBBBBBBBBB",
    "BWWWWBWWWWBWWWWB",
    "BWWWWBWWWWBWWWWB",
    "BBBBBBBBBBBBBBBB",
    "                "
};

static const char* const fieldIcon[] = {
    "16 16 4 1",
    "  c None",
    "d c #1e7a1e",
    "m c #30b030",
    "l c #a0f0a0",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "      dddd      ",
    "     dllmmd     ",
    "     dllmmd     ",
    "     dmmmmd     ",
    "     dmmmmd     ",
    "      dddd      ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                "
};

static const char* const keyIcon[] = {
    "16 16 4 1",
    "  c None",
    "o c #806000",
    "Y c #f0c020",
    "y c #c89810",
    "                ",
    "                ",
    "                ",
    "  ooooo         ",
    " oYYYYYo        ",
    "oYYyyyYYo       ",
    "oYy   yYoooooooo",
    "oYy   yYYYYYYYYo",
    "oYy   yYoooYoYoo",
    "oYYyyyYYo  oYoYo",
    " oYYYYYo    ooo ",
    "  ooooo         ",
    "                ",
    "                ",
    "                ",
    "                "
};

static const char* const virtualIcon[] = {
    "16 16 4 1",
    "  c None",
    "d c #5a1e7a",
    "m c #9040c0",
    "l c #d8b0f0",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "      dddd      ",
    "     dllmmd     ",
    "     dllmmd     ",
    "     dmmmmd     ",
    "     dmmmmd     ",
    "      dddd      ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                "
};

static const char* const linkIcon[] = {
    "16 16 4 1",
    "  c None",
    "d c #8a1010",
    "m c #d02020",
    "l c #f8a0a0",
    "                ",
    "                ",
    "                ",
    "                ",
    "                ",
    "      dddd      ",
    "     dllmmd     ",
    "     dllmmd     ",
    "     dmmmmd     ",
    "     dmmmmd     ",
    "      dddd      ",
    "                ",
    "                ",
    "                ",
    "                ",
    "                "
};

// The order must match TreeIcon, because assignTreeImages adds the pictures in this order;
// treeIconKey (3) finds keyIcon only while the array and the enum agree. The array is sized by
// treeIconCount, so more entries than that would not compile.
const char* const* const treeIconPictures[treeIconCount] = {
    rootIcon, tableIcon, fieldIcon, keyIcon, virtualIcon, linkIcon,
};

}

void assignTreeImages(wxTreeCtrl* tree)
{
    // Images are 16 by 16 and use masks (the true argument); the last argument is only the initial
    // room, and the list grows as icons are added.
    wxImageList* images = new wxImageList(16, 16, true, 1);
    for (const char* const* picture : treeIconPictures) {
        wxBitmap bitmap(picture);
        // A picture that does not load is left out, so each later picture then sits one index
        // lower than its TreeIcon value.
        if (bitmap.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(bitmap);
            images->Add(icon);
        }
    }
    // AssignImageList, unlike SetImageList, passes ownership to the tree, which deletes the list
    // itself; the list must therefore not be deleted here or shared with another tree.
    tree->AssignImageList(images);
}

wxBitmap getTreeIconBitmap(int icon)
{
    // Out-of-range values, treeIconCount included, give a default bitmap whose IsOk() is false,
    // and the array is never read past its end.
    if (icon < 0 || icon >= treeIconCount)
        return wxBitmap();
    // A new bitmap is built from the picture on each call; for example,
    // getTreeIconBitmap(treeIconKey) gives the fourth picture.
    return wxBitmap(treeIconPictures[icon]);
}
