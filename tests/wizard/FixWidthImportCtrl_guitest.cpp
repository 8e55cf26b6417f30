// The column ruler as a real control: mouse capture, painting during a
// drag, scroll bars and its change event.
#include "wizard/FixWidthImportCtrl.h"

#include "core/ShownText.h"
#include "support/KilledChild.h"
#include "support/ToolkitCriticals.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A 600x400 frame whose sizer stretches one ruler over it, holding 40 lines of 200 'x' with
// markers at columns 5, 10 and 20. changes counts wxEVT_FIXWIDTH_CHANGED events.
class RulerControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxDefaultPosition, wxSize(600, 400));
        ruler = new wxFixWidthImportCtrl(frame, wxID_ANY);
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(ruler, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // The handler is bound before setText and setMarkers, so the source of every event they
        // cause is checked too. Their count is then cleared after settle.
        ruler->Bind(wxEVT_FIXWIDTH_CHANGED, [this](wxCommandEvent& e) {
            ++changes;
            EXPECT_EQ(e.GetEventObject(), ruler);
        });
        ruler->setText(text());
        ruler->setMarkers({5, 10, 20});
        settle();
        changes = 0;
    }
    void TearDown() override
    {
        // A test that stops mid-drag may leave the mouse captured; it is released so the frame is
        // never destroyed while the ruler still holds it.
        if (ruler->HasCapture())
            ruler->ReleaseMouse();
        frame->Destroy();
    }
    static wxString text()
    {
        wxString t;
        // The 40 lines of 200 characters give the scroll ranges 40 and 201 that
        // CreatedAsTheWizardNeedsIt expects.
        for (int i = 0; i < 40; ++i)
            t << wxString('x', 200) << "\n";
        return t;
    }
    // Posted events and paints are delivered.
    void settle()
    {
        wxTheApp->ProcessPendingEvents();
        // Update repaints any invalidated area at once instead of waiting for the event loop.
        ruler->Update();
    }
    int xOf(int column) const
    {
        const RulerModel& m = ruler->getModel();
        // Gives the pixel x of a column's left edge: text start, plus margin, plus the column's
        // distance from the first visible column times the character width. For example, with
        // textLeft 30, margin 4, first column 0 and width 8, column 5 lies at 30 + 4 + 5 * 8 = 74.
        return m.textLeft() + m.getMargin() + (column - m.getFirstColumn()) * m.getCharWidth();
    }
    void mouse(wxEventType type, int x, int y, bool leftDown)
    {
        // The synthesised event goes straight to the ruler's handler, so no real pointer is
        // involved. leftDown sets the button state that motion handling reads.
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetLeftDown(leftDown);
        e.SetEventObject(ruler);
        ruler->GetEventHandler()->ProcessEvent(e);
    }

    wxFrame* frame = nullptr;
    wxFixWidthImportCtrl* ruler = nullptr;
    int changes = 0;
    // The vertical position used for every marker press and drag in these tests.
    static constexpr int bandY = 10;
};

TEST_F(RulerControlTest, CreatedAsTheWizardNeedsIt)
{
    EXPECT_EQ(ruler->GetName(), "wxFixWidthImportCtrl");
    EXPECT_EQ(ruler->hScrollBar->GetName(), "scrollBar");
    EXPECT_EQ(ruler->vScrollBar->GetName(), "scrollBar");
    // The bars are told apart by id: 2 is horizontal and 1 vertical. The scroll helper below
    // relies on the same ids.
    EXPECT_EQ(ruler->hScrollBar->GetId(), 2);
    EXPECT_EQ(ruler->vScrollBar->GetId(), 1);
    // wxCreateDynamicObject succeeds only for a class registered with wx's dynamic class
    // information.
    wxObject* byName = wxCreateDynamicObject("wxFixWidthImportCtrl");
    ASSERT_NE(byName, nullptr) << "creatable by class name";
    EXPECT_TRUE(byName->IsKindOf(wxCLASSINFO(wxControl)));
    delete byName;
    const wxSize best = ruler->GetBestSize();
    EXPECT_GT(best.GetWidth(), 100);
    EXPECT_GT(best.GetHeight(), RulerModel::bandHeight);
    // One vertical step per text line, and one horizontal step per column of the 200-character
    // lines plus one.
    EXPECT_EQ(ruler->vScrollBar->GetRange(), 40);
    EXPECT_EQ(ruler->hScrollBar->GetRange(), 201);
}

TEST_F(RulerControlTest, DragHoldsTheMouseOnlyUntilReleaseAndSurvivesARepaint)
{
    // A press on marker 5 starts a drag and captures the mouse, so motion beyond the control still
    // reaches it.
    mouse(wxEVT_LEFT_DOWN, xOf(5), bandY, true);
    EXPECT_TRUE(ruler->HasCapture());
    EXPECT_TRUE(ruler->getModel().isDraggingMarker());
    mouse(wxEVT_MOTION, xOf(8), bandY, true);
    // A real paint is forced during the drag to check that drawing leaves the drag state alone.
    ruler->Refresh();
    ruler->Update(); // a paint in the middle of the drag
    EXPECT_TRUE(ruler->getModel().isDraggingMarker()) << "painting draws the drag, it does not end it";
    EXPECT_EQ(ruler->getModel().dragMarkerX(), xOf(8));
    mouse(wxEVT_LEFT_UP, xOf(8), bandY, false);
    EXPECT_FALSE(ruler->HasCapture()) << "the mouse is never kept";
    // Only the dragged marker moves, from 5 to 8.
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{8, 10, 20}));
    settle();
    // The change event is checked only after settle has delivered pending events.
    EXPECT_EQ(changes, 1);

    // A press and release on marker 8 without motion must still release the mouse.
    mouse(wxEVT_LEFT_DOWN, xOf(8), bandY, true);
    mouse(wxEVT_LEFT_UP, xOf(8), bandY, false);
    settle();
    EXPECT_EQ(changes, 1) << "dropped where it was: no change event";
    EXPECT_FALSE(ruler->HasCapture());
}

TEST_F(RulerControlTest, LostCaptureAbandonsTheDrag)
{
    mouse(wxEVT_LEFT_DOWN, xOf(10), bandY, true);
    mouse(wxEVT_MOTION, xOf(30), bandY, true);
    ASSERT_TRUE(ruler->HasCapture());
    ruler->ReleaseMouse(); // as the toolkit does before it reports the loss
    // The loss itself is delivered by hand as the event the toolkit sends.
    wxMouseCaptureLostEvent lost(ruler->GetId());
    lost.SetEventObject(ruler);
    ruler->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(ruler->getModel().isDragging());
    // The marker dragged from 10 toward 30 returns to 10.
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{5, 10, 20})) << "as before the drag";
    mouse(wxEVT_LEFT_UP, xOf(30), bandY, false);
    settle();
    EXPECT_EQ(changes, 0) << "a release after the loss changes nothing";
}

TEST_F(RulerControlTest, ScrollBarsWheelAndCurrentLine)
{
    // Sends a scroll event as if from one bar; id 2 picks the horizontal bar, any other id the
    // vertical one.
    auto scroll = [this](wxEventType type, int id, int pos) {
        wxScrollEvent e(type, id, pos, id == 2 ? wxHORIZONTAL : wxVERTICAL);
        e.SetEventObject(id == 2 ? static_cast<wxWindow*>(ruler->hScrollBar) : ruler->vScrollBar);
        ruler->GetEventHandler()->ProcessEvent(e);
    };
    scroll(wxEVT_SCROLL_THUMBTRACK, 2, 10);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 10);
    // The release at 12 sets the column directly. The changed event carrying 3 that follows it
    // must not move the column back.
    scroll(wxEVT_SCROLL_THUMBRELEASE, 2, 12);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 12);
    scroll(wxEVT_SCROLL_CHANGED, 2, 3);
    EXPECT_EQ(ruler->getModel().getFirstColumn(), 12) << "the echo after a thumb release is ignored";
    // The vertical bar's line-down event carries position 2, and the first line becomes 2, not 0 +
    // 1.
    scroll(wxEVT_SCROLL_LINEDOWN, 1, 2);
    EXPECT_EQ(ruler->getModel().getFirstLine(), 2);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch upward (rotation 120 of delta 120) moves back one line, from 2 to 1, and the
    // vertical thumb follows.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    ruler->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(ruler->getModel().getFirstLine(), 1);
    EXPECT_EQ(ruler->vScrollBar->GetThumbPosition(), 1);

    ruler->setCurrentLine(30);
    settle();
    EXPECT_EQ(ruler->getModel().getCurrentLine(), 30);
    EXPECT_EQ(changes, 1);
    ruler->setCurrentLine(30);
    settle();
    EXPECT_EQ(changes, 1) << "already current";
}

TEST_F(RulerControlTest, DisabledRulerIsNotEditable)
{
    // Disabling the ruler disables its scroll bars and turns off editing in the model. A press and
    // release at column 7 then neither adds a marker nor captures the mouse.
    ruler->Enable(false);
    EXPECT_FALSE(ruler->hScrollBar->IsEnabled());
    EXPECT_FALSE(ruler->getModel().isEditable());
    mouse(wxEVT_LEFT_DOWN, xOf(7), bandY, true);
    mouse(wxEVT_LEFT_UP, xOf(7), bandY, false);
    EXPECT_EQ(ruler->getMarkers(), (std::vector<int>{5, 10, 20}));
    EXPECT_FALSE(ruler->HasCapture());
    ruler->Enable(true);
    EXPECT_TRUE(ruler->getModel().isEditable());
}

} // namespace

namespace {

// Each character of a sample line stands in its own column under the ruler,
// whatever the monospace font draws it with. Checked on the pixels: the line
// is drawn into a bitmap beside the same line with every character but
// printable ASCII replaced by a blank, and the two pictures may differ only
// inside the cells of the replaced characters. GTK draws a control
// character as a box of hex digits about two columns wide, a glyph the font
// lacks likewise, Noto Sans Mono draws the NUL mark 1.2 columns wide and a
// full-width character takes two columns in every font: drawn as one text,
// any of them moved everything after it off its column.
//
// The font comes from a fontconfig file of the test data that puts one font
// first for "monospace"; fontconfig reads that file once, as the toolkit
// starts, so each font's case runs in a child process of its own
// (AppChild.RulerCellsUnderFont).
struct FontCase
{
    const char* config;  // in the test data's fonts/
    const char* family;
    enum class Glyphs { markWider, markOneColumn, proportional } glyphs;  // what shows it is in use
    const char* why;
};
// A case's index here is what the parent passes in QV_RULER_FONT_CASE and the child reads back, so
// both sides pick from this same array.
const FontCase fontCases[] = {
    {"noto-sans-mono.conf", "Noto Sans Mono", FontCase::Glyphs::markWider,
     "Noto Sans Mono, the monospace font wherever fonts-noto-mono is installed: its NUL mark is 1.2 columns"},
    {"dejavu-sans-mono.conf", "DejaVu Sans Mono", FontCase::Glyphs::markOneColumn,
     "DejaVu Sans Mono, the monospace font of a bare Debian"},
    {"dejavu-sans.conf", "DejaVu Sans", FontCase::Glyphs::proportional,
     "a proportional font as monospace (a machine without a monospace font): ASCII too goes a character at a "
     "time"},
};
// The environment variable that carries the font case index to the child.
const char* const fontCaseVariable = "QV_RULER_FONT_CASE";

// For each font, this program is rerun as a child with FONTCONFIG_FILE set to that font's config
// and the case index set. The child's exit status must be 0, and its output must show
// AppChild.RulerCellsUnderFont reported OK rather than skipped.
TEST_F(RulerControlTest, EveryCharacterTakesOneColumnOnScreen)
{
    for (size_t i = 0; i < std::size(fontCases); ++i) {
        const FontCase& font = fontCases[i];
        SCOPED_TRACE(font.why);
        KilledChild child;
        ASSERT_TRUE(child.start("RulerCellsUnderFont",
                                {{"FONTCONFIG_FILE", std::string(QV_TEST_DATA_DIR "/fonts/") + font.config},
                                 {fontCaseVariable, std::to_string(i)}}));
        // The wait repeats endsWithin(60) until the child has ended; nothing leaves the loop
        // early.
        while (!child.endsWithin(60)) {
        }
        EXPECT_EQ(child.exitStatus(), 0) << child.output();
        // The OK line is looked for only after a clean exit; otherwise the status check above
        // already shows the output.
        if (child.exitStatus() == 0) {
            EXPECT_TRUE(child.printed("[       OK ] AppChild.RulerCellsUnderFont"))
                << "the child ran its case: " << child.output();
        }
    }
}

// What a line looks like in the ruler, as a picture of the whole control.
wxImage pictureOf(wxFixWidthImportCtrl* ruler)
{
    // A 24-bit bitmap of the client size, so the converted image is plain RGB that the pixel loop
    // compares three bytes at a time.
    wxBitmap bitmap(ruler->GetClientSize(), 24);
    {
        // The memory DC is closed by leaving the block before the bitmap is converted, because a
        // bitmap still selected into a memory DC must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        ruler->draw(dc);
    }
    return bitmap.ConvertToImage();
}

bool keptInReference(wxUniChar c)
{
    // Printable ASCII without the space, 0x21 to 0x7E. Every other character, space and tab
    // included, becomes a blank in the reference line.
    return c.GetValue() > 0x20 && c.GetValue() < 0x7F;
}

TEST(AppChild, RulerCellsUnderFont)
{
    // Runs only in the child started by the parent test; a normal run skips it.
    if (!KilledChild::isChild("RulerCellsUnderFont"))
        GTEST_SKIP() << "run by RulerControlTest.EveryCharacterTakesOneColumnOnScreen";
    // Picks the font case by the index the parent passed.
    const FontCase& font = fontCases[std::atoi(std::getenv(fontCaseVariable))];
    // Any GTK, GLib or Pango critical raised from here on fails this test.
    FailOnToolkitCriticals criticals;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxDefaultPosition, wxSize(600, 400));
    wxFixWidthImportCtrl* ruler = new wxFixWidthImportCtrl(frame, wxID_ANY);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ruler, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    ruler->setMarkers({5, 10, 20});
    wxTheApp->ProcessPendingEvents();

    const RulerModel& model = ruler->getModel();
    // The width of one ruler column in pixels; every cell position below is measured in it.
    const int column = model.getCharWidth();
    {
        wxClientDC dc(ruler);
        dc.SetFont(ruler->getTextFont());
        // Widths are taken with the ruler's own text font: the NUL mark, a narrow 'i' and a wide
        // 'M'.
        const int mark = dc.GetTextExtent(wxString(wxUniChar(shownNulMark))).GetWidth();
        const int i = dc.GetTextExtent("i").GetWidth();
        const int m = dc.GetTextExtent("M").GetWidth();
        std::ostringstream inUse;
        inUse << font.family << " is not the monospace font here (FONTCONFIG_FILE="
              << std::getenv("FONTCONFIG_FILE") << "; is it installed? scripts/setup.sh installs it): column "
              << column << " px, NUL mark " << mark << ", i " << i << ", M " << m;
        // Before any cell is checked, the glyph widths prove the requested font is the one drawn.
        // A wider NUL mark means Noto, a one-column mark means DejaVu Sans Mono, and 'i' narrower
        // than 'M' means a proportional font. Otherwise the test stops and prints the measured
        // numbers.
        switch (font.glyphs) {
        case FontCase::Glyphs::markWider:
            ASSERT_TRUE(mark > column && i == column && m == column) << inUse.str();
            break;
        case FontCase::Glyphs::markOneColumn:
            ASSERT_TRUE(mark == column && i == column && m == column) << inUse.str();
            break;
        case FontCase::Glyphs::proportional:
            ASSERT_LT(i, m) << inUse.str();
            break;
        }
    }

    struct Row { wxString line; int tabSize; const char* why; };
    // Lines with NULs take explicit lengths, 14 and 5, or the literal would end at the first NUL.
    // Literals are split after a hex escape so a following letter such as C is not read as one
    // more hex digit.
    const Row rows[] = {
        {wxString(L"A\0B\x01" L"C\x1b" L"D\x7f" L"E\tF\u6f22\u5b57G", 14), 1,
         "NUL, 0x01, ESC, DEL, a tab and two full-width characters in one line"},
        {wxString(L"ab\0cd", 5), 1, "NUL alone"},
        {L"x\x01\x02\x03\x04\x05\x06\x07\x08y", 1, "0x01-0x08"},
        {L"x\x0b\x0c\x0e\x0f\x10\x11\x12\x13y", 1, "vertical tab, form feed, 0x0E-0x13"},
        {L"x\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1fy", 1, "0x14-0x1F"},
        {L"x\x80\x85\x9f\x7fy", 1, "C1 controls (a single-byte set's 0x80-0x9F) and DEL"},
        {L"ab\u6f22\u5b57cd\u3042z", 1, "full-width characters: two columns in any font"},
        {L"a\ufdfd\ufdfdb", 1, "a glyph many columns wide (U+FDFD), twice"},
        {L"a\tb\tc", -1, "tabs kept in the text: one column each, not a tab stop"},
        {L"plain text 0123", 1, "printable ASCII, the measure itself"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ruler->setTabSize(r.tabSize);
        ruler->setText(r.line + "\n");
        // visibleText holds the lines as drawn; its front is the sample line, with y the top of
        // its row.
        ASSERT_FALSE(model.visibleText().empty());
        const wxString shown = model.visibleText().front().text;
        const int top = model.visibleText().front().y;
        // One shown character per source character, so character i lies in column i.
        EXPECT_EQ(shown.length(), r.line.length()) << "one character for each the reader counts";
        const wxImage drawn = pictureOf(ruler);

        // The reference keeps only printable ASCII and blanks everything else, then is drawn the
        // same way. Wherever the two pictures differ, a special character put ink there.
        wxString reference;
        for (wxUniChar c : shown)
            reference += keptInReference(c) ? c : wxUniChar(' ');
        ruler->setText(reference + "\n");
        const wxImage expected = pictureOf(ruler);
        ASSERT_EQ(drawn.GetSize(), expected.GetSize());

        // The left pixel of column 0, with cell = (x - left) / column. For example, with left 34
        // and column 8, pixel 50 falls in cell (50 - 34) / 8 = 2.
        const int left = model.textLeft() + model.getMargin();
        std::vector<int> inkInCell(shown.length(), 0);
        int misplaced = 0;
        const unsigned char* drawnRgb = drawn.GetData();
        const unsigned char* expectedRgb = expected.GetData();
        const int width = drawn.GetWidth();
        // Column by column, so that the first pixel reported is the leftmost.
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < drawn.GetHeight(); ++y) {
                // Image data is row-major RGB, three bytes per pixel.
                const size_t at = 3 * (static_cast<size_t>(y) * width + x);
                if (std::memcmp(drawnRgb + at, expectedRgb + at, 3) == 0)
                    continue;
                // A pixel left of the text gets cell -1, which never counts as inside the line.
                const int cell = x >= left ? (x - left) / column : -1;
                const bool inLine = top <= y && y < top + model.getCharHeight();
                // A difference is allowed only inside the text row and inside the cell of a
                // character blanked in the reference. Any other differing pixel counts as
                // misplaced, and only the first one is described.
                if (inLine && cell >= 0 && cell < static_cast<int>(shown.length()) &&
                    !keptInReference(shown[cell])) {
                    ++inkInCell[cell];
                } else if (misplaced++ == 0) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y
                                  << ") differs from the line without its special characters, in column "
                                  << cell << " ('"
                                  << (cell >= 0 && cell < static_cast<int>(shown.length())
                                          ? wxString(shown[cell]).utf8_string()
                                          : std::string("outside the line"))
                                  << "'), line top " << top << ", column width " << column
                                  << "; drawn: " << shown.utf8_string();
                }
            }
        EXPECT_EQ(misplaced, 0) << "pixels that lie outside the cells of the characters replaced";
        for (size_t i = 0; i < shown.length(); ++i) {
            // Every blanked character except space and tab must leave ink in its own cell, so no
            // control or wide character is drawn as nothing.
            if (!keptInReference(shown[i]) && shown[i] != ' ' && shown[i] != '\t') {
                EXPECT_GT(inkInCell[i], 0) << "column " << i << " ('" << wxString(shown[i]).utf8_string()
                                           << "') is drawn in its cell";
            }
        }
    }
    // The child destroys its frame itself, as it has no fixture.
    frame->Destroy();
}

} // namespace
