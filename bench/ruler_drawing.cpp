// Time of one drawing of the fixed-width sample under its ruler, beside
// drawing the same visible lines each as one text (which lets a wide glyph
// move the characters after it, but is the least the toolkit takes): plain
// ASCII, ASCII with a NUL mark and a full-width character in every few
// columns, and full-width characters only. Needs a display (run under
// xvfb-run -a); the text font is the machine's "monospace" (FONTCONFIG_FILE
// picks another, e.g. tests/data/fonts/noto-sans-mono.conf).
//
// bench_ruler_drawing [width] [height] [lines]   (default 1260 1000 400)
#include "wizard/FixWidthImportCtrl.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// Milliseconds per call, the best of five rounds: the figures are about the
// code, not the machine's noise.
double bestMilliseconds(const std::function<void()>& draw)
{
    const int calls = 10;
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < calls; ++i)
            draw();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls);
    }
    return best;
}

wxString sample(int lines, const std::function<wxUniChar(int line, int column)>& at)
{
    wxString text;
    for (int i = 0; i < lines; ++i) {
        for (int c = 0; c < 300; ++c)
            text += at(i, c);
        text += '\n';
    }
    return text;
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int width = argc > 1 ? std::atoi(argv[1]) : 1260;
    const int height = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int lines = argc > 3 ? std::atoi(argv[3]) : 400;
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (run under xvfb-run -a)\n");
        return 2;
    }
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "ruler", wxDefaultPosition, wxSize(width, height));
    wxFixWidthImportCtrl* ruler = new wxFixWidthImportCtrl(frame, wxID_ANY);
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(ruler, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    frame->Layout();
    ruler->setTabSize(1);

    struct Case
    {
        const char* name;
        std::function<wxUniChar(int, int)> at;
    };
    const Case cases[] = {
        {"plain ASCII", [](int i, int c) { return wxUniChar('a' + (i + c) % 26); }},
        {"a NUL every 11, a full-width character every 7 columns",
         [](int i, int c) {
             if (c % 7 == 0)
                 return wxUniChar(0x6f22 + c % 50);
             return c % 11 == 0 ? wxUniChar(0) : wxUniChar('a' + (i + c) % 26);
         }},
        {"full-width characters only", [](int i, int c) { return wxUniChar(0x6f22 + (i + c) % 50); }},
    };
    std::printf("ruler %d x %d px, %d lines of 300 characters\n", width, height, lines);
    for (const Case& k : cases) {
        ruler->setText(sample(lines, k.at));
        wxTheApp->ProcessPendingEvents();
        const RulerModel& model = ruler->getModel();
        wxBitmap bitmap(ruler->GetClientSize(), 24);
        wxMemoryDC dc(bitmap);
        ruler->draw(dc); // measures the glyphs once
        const double cells = bestMilliseconds([&] { ruler->draw(dc); });
        dc.SetFont(ruler->getTextFont());
        const double lineTexts = bestMilliseconds([&] {
            for (const RulerModel::VisibleLine& line : model.visibleText())
                dc.DrawText(line.text, model.textLeft() + model.getMargin(), line.y);
        });
        std::printf("%s: %zu lines x %d columns in view\n", k.name, model.visibleText().size(),
                    model.visibleColumns());
        std::printf("  the control's drawing %7.1f ms   lines as one text each %7.1f ms   (%.1f x)\n", cells,
                    lineTexts, cells / lineTexts);
    }
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
