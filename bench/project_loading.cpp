// Loading a project onto a wide input tree: one table of N mapped columns,
// read back with ProjectSettings::load into a fresh tree of the same input,
// against parsing the same file with the toolkit alone (the floor under any
// reader). The time per column must not grow with N.
// Run under a display (xvfb-run -a): the input tree is a real tree control.
// Usage: bench_project_loading [largest columns] [runs]   (default 16000 3)
#include "core/NodeData.h"
#include "core/ProjectSettings.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/treectrl.h>
#include <wx/xml/xml.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// One table of columns named c0, c1, ...
wxTreeItemId buildInput(wxTreeCtrl& tree, int columns)
{
    const wxTreeItemId root = tree.AddRoot("input");
    auto* tableNode = new NodeData("wide", false, false, "", "", "", "");
    const wxTreeItemId table = tree.AppendItem(root, "wide", -1, -1, tableNode);
    for (int i = 0; i < columns; ++i) {
        const wxString name = wxString::Format("c%d", i);
        auto* node = new NodeData(name, true, true, "%Y-%m-%d   ", "%H:%M:%S   ", "%Y-%m-%dT%H:%M:%S", ".");
        tree.AppendItem(table, name, -1, -1, node);
    }
    return table;
}

double bestSeconds(int runs, const std::function<void()>& prepare, const std::function<bool()>& run)
{
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        if (!run()) {
            std::fprintf(stderr, "the load failed\n");
            std::exit(1);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (i == 0 || seconds < best)
            best = seconds;
    }
    return best;
}

}

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 16000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 2;
    }
    char templ[] = "/tmp/qv-bench-project-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = templ;
    wxLogNull quiet;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench");

    std::printf("Project with one table of N mapped columns (best of %d)\n", runs);
    std::printf("  %8s %12s %12s %10s %14s\n", "columns", "parse ms", "load ms", "ratio", "load us/column");
    std::vector<int> sizes;
    for (int n = largest; n >= 1000 && sizes.size() < 3; n /= 4)
        sizes.insert(sizes.begin(), n);
    for (int columns : sizes) {
        const wxString path = wxString::FromUTF8(dir + "/wide.dip");
        {
            auto* tree = new wxTreeCtrl(frame, wxID_ANY);
            const wxTreeItemId table = buildInput(*tree, columns);
            int n = 0;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(table, cookie); c.IsOk(); c = tree->GetNextChild(table, cookie))
                static_cast<NodeData*>(tree->GetItemData(c))->setMapping(wxString::Format("COL_%d", n++), false);
            ProjectSettings settings;
            settings.set("user", "u");
            if (!settings.save(path, tree)) {
                std::fprintf(stderr, "cannot save %s\n", static_cast<const char*>(path.utf8_str()));
                return 1;
            }
            tree->Destroy();
        }

        const double parse = bestSeconds(runs, [] {}, [&] {
            wxXmlDocument doc;
            return doc.Load(path, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES);
        });
        wxTreeCtrl* tree = nullptr;
        const double load = bestSeconds(
            runs,
            [&] {
                if (tree)
                    tree->Destroy();
                tree = new wxTreeCtrl(frame, wxID_ANY);
                buildInput(*tree, columns);
            },
            [&] {
                ProjectSettings settings;
                return settings.load(path, tree);
            });
        std::printf("  %8d %12.1f %12.1f %10.2f %14.2f\n", columns, parse * 1000, load * 1000, load / parse,
                    load * 1e6 / columns);
        tree->Destroy();
    }
    frame->Destroy();
    std::system(("rm -rf '" + dir + "'").c_str());
    wxEntryCleanup();
    return 0;
}
