#pragma once
// A text from a file or a table as the program shows it. Values keep every
// character; only what goes to the screen is marked, at the point where it
// is shown. GTK ends a text at a NUL, so a value shown raw would lose the
// rest after it (and a difference there could not be seen).
#include <wx/string.h>

// The mark for NUL: U+2205 EMPTY SET, in DejaVu Sans and DejaVu Sans Mono
// (the fonts the set-up installs) and one column wide in the latter.
constexpr unsigned shownNulMark = 0x2205;
// The mark for another control character where columns must line up: U+25AF
// WHITE VERTICAL RECTANGLE, one column wide in DejaVu Sans Mono.
constexpr unsigned shownControlMark = 0x25AF;

// Each NUL as the NUL mark, one character for one. (By value: a text made
// for the screen alone, such as a grid cell's, is marked where it is.)
wxString shownText(wxString text);

// As shownText, for a view that sets each character in a column of one
// width (the fixed-width sample under its ruler): every other control
// character (C0 but tab, CR and LF, which that view handles itself; DEL;
// C1, which a single-byte set decodes 0x80-0x9F to) is also one mark,
// since GTK draws it as a box of hex digits about two columns wide.
wxString shownColumnText(wxString text);
