#pragma once
// The icons of the program's trees, one image list per tree.
class wxBitmap;
class wxTreeCtrl;

// Image indexes in the lists that assignTreeImages builds.
enum TreeIcon
{
    treeIconRoot = 0,     // grey disc: an item without node data
    treeIconTable = 1,    // table grid
    treeIconField = 2,    // green dot: a plain field or column
    treeIconKey = 3,      // gold key: a primary-key field or column
    treeIconVirtual = 4,  // purple dot: a virtual column
    treeIconLink = 5,     // red dot: a link to an enclosing element
    treeIconCount = 6
};

// Gives the tree a new list of the six icons; the tree owns it.
void assignTreeImages(wxTreeCtrl* tree);
// One of the six pictures (16 by 16, with a mask) for other image lists.
wxBitmap getTreeIconBitmap(int icon);
