// A project save killed at any moment (power cut, OOM killer, kill -9) must
// leave the old project file or the new one, whole: never a truncated, empty
// or half-written file in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/treectrl.h>

#include "TempHome.h"
#include "core/NodeData.h"
#include "core/ProjectSettings.h"
#include "support/KilledChild.h"

namespace {

const char* const folderVariable = "QV_CRASH_FOLDER";

std::string readBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

NodeData* field(const wxString& name)
{
    return new NodeData(name, true, true, "%Y-%m-%d", "%H:%M:%S", "%Y-%m-%d %H:%M:%S", ".");
}

// A large project: many mapped tables of many columns, each with a link to
// its table's key. `variant` changes names and mappings (and the size), so
// the two saves differ all through the file. Unmapped, it is the input as
// the loaders give it, ready for a project to be loaded onto.
void buildProject(wxTreeCtrl* tree, int variant, bool mapped = true)
{
    const wxTreeItemId root = tree->AddRoot("input");
    const int tables = 100 + variant * 7;
    for (int t = 0; t < tables; ++t) {
        NodeData* table = field(wxString::Format("table%d_%d", t, variant));
        if (mapped)
            table->setMapping(wxString::Format("T%d_V%d", t, variant), false);
        const wxTreeItemId item = tree->AppendItem(root, table->name, -1, -1, table);
        NodeData* key = nullptr;
        for (int c = 0; c < 20; ++c) {
            NodeData* column = field(wxString::Format("column%d", c));
            if (mapped) {
                column->setMapping(wxString::Format("C%d_%d", c, variant), c == 0);
                column->dateFormat = variant ? "%d.%m.%Y" : "%Y-%m-%d";
            }
            if (c == 0)
                key = column;
            tree->AppendItem(item, column->name, -1, -1, column);
        }
        if (mapped) {
            NodeData* link = new NodeData(key);
            link->name = "keyLink";
            link->setMapping("KEY_COPY", false);
            tree->AppendItem(item, link->name, -1, -1, link);
        }
    }
}

// Every node below the root in order, with what the project file keeps.
std::vector<std::string> describe(wxTreeCtrl* tree)
{
    std::vector<std::string> out;
    std::vector<wxTreeItemId> stack{tree->GetRootItem()};
    while (!stack.empty()) {
        const wxTreeItemId item = stack.back();
        stack.pop_back();
        std::vector<wxTreeItemId> children;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
            children.push_back(c);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            stack.push_back(*c);
        if (auto* n = dynamic_cast<NodeData*>(tree->GetItemData(item)))
            out.push_back(wxString::Format("%s %d [%s] key=%d date=[%s] master=%s", n->name, static_cast<int>(n->type),
                                           n->dbName, n->isPrimaryKey(), n->dateFormat,
                                           n->masterNode ? n->masterNode->name : wxString("none"))
                              .utf8_string());
    }
    return out;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The files of the folder other than the ones named.
std::vector<wxString> otherFiles(const wxString& folder, const std::vector<wxString>& known)
{
    std::vector<wxString> found;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        if (std::find(known.begin(), known.end(), name) == known.end())
            found.push_back(name);
    return found;
}

// One child saving in `folder`, killed `delay` seconds after it starts the
// save (never, for a negative delay).
struct SaveOutcome
{
    bool ready = false;
    double saveSeconds = 0;
    int status = -1;
    bool saved = false;
    std::string output;
};

SaveOutcome runSaveChild(const wxString& folder, double delay)
{
    SaveOutcome o;
    KilledChild child;
    if (!child.start("SaveOverOldProject", {{folderVariable, folder.utf8_string()}}))
        return o;
    std::string ready;
    o.ready = child.waitForLine("READY", &ready, 120) && std::sscanf(ready.c_str(), "READY %lf", &o.saveSeconds) == 1;
    if (o.ready && delay >= 0)
        child.killAfter(delay);
    else if (!o.ready)
        child.killAfter(0);
    o.status = child.reap();
    o.saved = child.printed("SAVED");
    o.output = child.output();
    return o;
}

} // namespace

// The child: writes the old and the new project as references, saves the
// old one as the project, says how long a save takes, then saves the new
// one over it.
TEST(AppChild, SaveOverOldProject)
{
    if (!KilledChild::isChild("SaveOverOldProject"))
        GTEST_SKIP();
    const wxString folder = wxString::FromUTF8(std::getenv(folderVariable));
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "child");
    wxTreeCtrl* oldTree = new wxTreeCtrl(frame, wxID_ANY);
    wxTreeCtrl* newTree = new wxTreeCtrl(frame, wxID_ANY);
    buildProject(oldTree, 0);
    buildProject(newTree, 1);
    ProjectSettings settings;
    settings.set("formatCSV", "1");
    settings.set("input_file", "/data/orders.csv");
    ASSERT_TRUE(settings.save(folder + "/project.dip", oldTree)) << settings.getLastError();
    ASSERT_TRUE(wxCopyFile(folder + "/project.dip", folder + "/old.ref"));
    const double start = now();
    ASSERT_TRUE(settings.save(folder + "/new.ref", newTree)) << settings.getLastError();
    KilledChild::tell("READY " + std::to_string(now() - start));
    ASSERT_TRUE(settings.save(folder + "/project.dip", newTree)) << settings.getLastError();
    KilledChild::tell("SAVED");
    frame->Destroy();
}

TEST(ProjectSaveCrash, KilledSaveLeavesTheOldOrTheNewFileWhole)
{
    TempHome home;
    const std::vector<wxString> known = {"old.ref", "new.ref", "project.dip"};
    // Children run a few at a time, each in a folder of its own.
    const int slots = 3;
    std::vector<wxString> folders;
    for (int i = 0; i < slots; ++i) {
        folders.push_back(home.home() + wxString::Format("/projects%d", i));
        ASSERT_TRUE(wxFileName::Mkdir(folders.back(), 0777));
    }

    // What each variant loads as: the expected trees.
    std::vector<std::string> expected[2];
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "expected");
        for (int variant = 0; variant < 2; ++variant) {
            wxTreeCtrl* tree = new wxTreeCtrl(frame, wxID_ANY);
            buildProject(tree, variant);
            expected[variant] = describe(tree);
        }
        frame->Destroy();
    }

    // A whole run first: how long a save takes here, and that it ends with
    // the new file.
    const SaveOutcome whole = runSaveChild(folders[0], -1);
    ASSERT_TRUE(whole.ready) << whole.output;
    EXPECT_EQ(whole.status, 0) << whole.output;
    ASSERT_TRUE(whole.saved) << whole.output;
    const std::string newBytes = readBytes(folders[0] + "/new.ref");
    ASSERT_GT(newBytes.size(), 200000u) << "the project should take a while to write";
    EXPECT_NE(readBytes(folders[0] + "/old.ref"), newBytes);
    EXPECT_EQ(readBytes(folders[0] + "/project.dip"), newBytes);
    const double saveSeconds = whole.saveSeconds;

    // Kill points spread over the save and a little past it; the last ones
    // far past it, so that a slow moment of the machine still sees the end.
    const int points = 36;
    std::vector<double> delays;
    for (int k = 0; k < points; ++k)
        delays.push_back(saveSeconds * (k < points - 3 ? 1.3 * k / (points - 4) : 2.0 + (k - points + 3)));

    int leftOld = 0, leftNew = 0;
    for (size_t first = 0; first < delays.size(); first += slots) {
        const size_t count = std::min<size_t>(slots, delays.size() - first);
        std::vector<SaveOutcome> outcomes(count);
        std::vector<std::thread> running;
        for (size_t i = 0; i < count; ++i)
            running.emplace_back([&, i] { outcomes[i] = runSaveChild(folders[i], delays[first + i]); });
        for (std::thread& t : running)
            t.join();

        for (size_t i = 0; i < count; ++i) {
            const SaveOutcome& o = outcomes[i];
            const wxString& folder = folders[i];
            const wxString project = folder + "/project.dip";
            SCOPED_TRACE(testing::Message() << "kill " << first + i << ", " << delays[first + i] * 1000
                                            << " ms into a save of " << saveSeconds * 1000 << " ms");
            ASSERT_TRUE(o.ready) << o.output;
            ASSERT_TRUE(o.status == 0 || o.status == 128 + SIGKILL) << o.status << "\n" << o.output;

            // Each child writes its own references: node identities differ
            // from one process to the next.
            const std::string bytes = readBytes(project);
            const bool isOld = bytes == readBytes(folder + "/old.ref");
            const bool isNew = bytes == readBytes(folder + "/new.ref");
            ASSERT_TRUE(isOld || isNew) << "the project file is neither the old nor the new one: " << bytes.size()
                                        << " bytes";
            if (o.saved) {
                EXPECT_TRUE(isNew) << "the save had returned";
            }
            ++(isOld ? leftOld : leftNew);

            // And it loads: its settings, and its nodes onto the input.
            ProjectSettings loaded;
            EXPECT_TRUE(loaded.load(project)) << loaded.getLastError();
            EXPECT_EQ(loaded.getString("input_file"), "/data/orders.csv");
            wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "loaded");
            wxTreeCtrl* tree = new wxTreeCtrl(frame, wxID_ANY);
            buildProject(tree, isOld ? 0 : 1, false);
            EXPECT_TRUE(loaded.load(project, tree)) << loaded.getLastError();
            EXPECT_TRUE(loaded.getMissingNodes().empty()) << loaded.getMissingNodes().utf8_string();
            EXPECT_TRUE(describe(tree) == expected[isOld ? 0 : 1]) << "the loaded project differs from the saved one";
            frame->Destroy();

            // A killed save may leave its temporary file (only ever beside
            // the project, never in its place); clear it for the next round.
            for (const wxString& name : otherFiles(folder, known)) {
                EXPECT_TRUE(name.StartsWith(".project.dip.")) << "unexpected file " << name.utf8_string();
                wxRemoveFile(folder + "/" + name);
            }
        }
    }
    std::printf("kills: %d left the old file, %d the new one (a save takes %.0f ms here)\n", leftOld, leftNew,
                saveSeconds * 1000);
    // Kills at the very start land before the rename, the late ones after.
    EXPECT_GT(leftOld, 0) << "no kill landed before the new file was in place";
    EXPECT_GT(leftNew, 0) << "no kill landed after the save";
}
