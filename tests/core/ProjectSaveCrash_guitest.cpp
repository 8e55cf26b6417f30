// A project save killed at any moment (power cut, OOM killer, kill -9) must
// leave the old project file or the new one, whole: never a truncated, empty
// or half-written file in its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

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
    const int tables = 60 + variant * 7;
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

// The writes into the project's folder: the moment the save starts on the
// file is the hook the kills count from (the document is built in memory
// before, which no kill there can harm).
class FolderWatch
{
public:
    explicit FolderWatch(const wxString& folder)
    {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            ::inotify_add_watch(fd, folder.fn_str(),
                                IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~FolderWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool ok() const { return fd >= 0; }
    void drain()
    {
        char buffer[8192];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    }
    // Waits for the next writes; false when none came in time.
    bool next(int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        drain();
        return true;
    }

private:
    int fd = -1;
};

} // namespace

// The child: saves the old project as the project and writes the old and the
// new one as references, says how long a save takes, then for each "SAVE"
// from the parent puts the old project back and forks a process that saves
// the new one over it (the parent kills that process); "DONE <status>" once
// it is reaped. One toolkit start-up serves every kill.
TEST(AppChild, SaveOverOldProject)
{
    if (!KilledChild::isChild("SaveOverOldProject"))
        GTEST_SKIP();
    const wxString folder = wxString::FromUTF8(std::getenv(folderVariable));
    const wxString project = folder + "/project.dip";
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "child");
    wxTreeCtrl* oldTree = new wxTreeCtrl(frame, wxID_ANY);
    wxTreeCtrl* newTree = new wxTreeCtrl(frame, wxID_ANY);
    buildProject(oldTree, 0);
    buildProject(newTree, 1);
    ProjectSettings settings;
    settings.set("formatCSV", "1");
    settings.set("input_file", "/data/orders.csv");
    ASSERT_TRUE(settings.save(folder + "/old.ref", oldTree)) << settings.getLastError();
    const double start = now();
    ASSERT_TRUE(settings.save(folder + "/new.ref", newTree)) << settings.getLastError();
    KilledChild::tell("READY " + std::to_string(now() - start));
    for (std::string request; KilledChild::listen(request) && request != "QUIT";) {
        // (A "GO" that a saving process was killed before reading, or the
        // rest of one it was killed while reading, is left over.)
        if (request != "SAVE")
            continue;
        ASSERT_TRUE(wxCopyFile(folder + "/old.ref", project));
        // (The tree control is the generic one: reading it is plain memory,
        // so the forked process touches nothing of the display.)
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            // A first save elsewhere: the forked process copies every page it
            // touches once, which would stretch the save the parent times.
            // (In a folder of its own, out of the parent's watch.)
            settings.save(folder + "/warm/warm.ref", newTree);
            KilledChild::tell("SAVING " + std::to_string(::getpid()));
            std::string go;
            if (!KilledChild::listen(go) || go != "GO")
                ::_exit(1);
            const double began = now();
            const bool saved = settings.save(project, newTree);
            KilledChild::tell(saved ? "SAVED " + std::to_string(::getpid()) + " " + std::to_string(now() - began)
                                    : "FAILED");
            ::_exit(saved ? 0 : 1);
        }
        int status = 0;
        while (::waitpid(saver, &status, 0) < 0 && errno == EINTR) {
        }
        KilledChild::tell("DONE " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)));
    }
    frame->Destroy();
}

TEST(ProjectSaveCrash, KilledSaveLeavesTheOldOrTheNewFileWhole)
{
    TempHome home;
    const wxString folder = home.home() + "/projects";
    ASSERT_TRUE(wxFileName::Mkdir(folder, 0777));
    const wxString project = folder + "/project.dip";
    ASSERT_TRUE(wxFileName::Mkdir(folder + "/warm", 0777));
    const std::vector<wxString> known = {"old.ref", "new.ref", "project.dip"};
    FolderWatch watch(folder);
    ASSERT_TRUE(watch.ok());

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

    KilledChild child;
    ASSERT_TRUE(child.start("SaveOverOldProject", {{folderVariable, folder.utf8_string()}}));
    std::string line;
    double readySeconds = 0;
    ASSERT_TRUE(child.waitForLine("READY", &line, 120)) << child.output();
    ASSERT_EQ(std::sscanf(line.c_str(), "READY %lf", &readySeconds), 1) << line;
    const std::string oldBytes = readBytes(folder + "/old.ref");
    const std::string newBytes = readBytes(folder + "/new.ref");
    ASSERT_GT(newBytes.size(), 100000u) << "the project should take a while to write";
    ASSERT_NE(oldBytes, newBytes);

    // One save left alone first: it ends with the new file; it tells how
    // long the save takes in the forked process, and the watch how long it
    // writes into the folder.
    ASSERT_TRUE(child.send("SAVE"));
    ASSERT_TRUE(child.waitForLine("SAVING", &line, 120)) << child.output();
    watch.drain();
    ASSERT_TRUE(child.send("GO"));
    ASSERT_TRUE(watch.next(120000)) << "the save wrote nothing into the folder";
    const double writeStart = now();
    double writeEnd = writeStart;
    while (!child.waitForLine("DONE", &line, 0.005))
        if (watch.next(5))
            writeEnd = now();
    ASSERT_EQ(line, "DONE 0") << child.output();
    ASSERT_TRUE(child.printed("SAVED")) << child.output();
    double forkedSeconds = 0;
    ASSERT_EQ(std::sscanf(child.output().substr(child.output().rfind("SAVED")).c_str(), "SAVED %*d %lf",
                          &forkedSeconds),
              1);
    const double saveSeconds = std::max(readySeconds, forkedSeconds);
    const double writeSeconds = std::max(writeEnd - writeStart, 0.001);
    ASSERT_EQ(readBytes(project), newBytes);

    // Kill points: by time from the start of the save across all of it and
    // a little past it (the last ones far past it, so that a slow moment of
    // the machine still sees the end), and from the first write into the
    // folder across the writing, the flush and the rename.
    struct KillPoint
    {
        bool fromWrite;
        double delay;
    };
    std::vector<KillPoint> kills;
    for (int k = 0; k < 14; ++k)
        kills.push_back({false, saveSeconds * (k < 12 ? 1.3 * k / 11 : 2.0 + (k - 12))});
    for (int k = 0; k < 20; ++k)
        kills.push_back({true, writeSeconds * 1.5 * k / 19});

    int leftOld = 0, leftNew = 0;
    for (size_t k = 0; k < kills.size(); ++k) {
        const KillPoint& kill = kills[k];
        SCOPED_TRACE(testing::Message() << "kill " << k << ", " << kill.delay * 1000 << " ms after "
                                        << (kill.fromWrite ? "the first write into the folder" : "the save began")
                                        << " (a save takes " << saveSeconds * 1000 << " ms, its writing "
                                        << writeSeconds * 1000 << " ms)");
        ASSERT_TRUE(child.send("SAVE"));
        ASSERT_TRUE(child.waitForLine("SAVING", &line, 120)) << child.output();
        const pid_t saver = static_cast<pid_t>(std::atol(line.c_str() + 7));
        ASSERT_GT(saver, 0) << line;
        watch.drain();
        ASSERT_TRUE(child.send("GO"));
        if (kill.fromWrite)
            watch.next(120000);
        KilledChild::sleepFor(kill.delay);
        ::kill(saver, SIGKILL);
        // The file is looked at only once the saving process is reaped.
        ASSERT_TRUE(child.waitForLine("DONE", &line, 120)) << child.output();
        ASSERT_TRUE(line == "DONE 0" || line == "DONE " + std::to_string(128 + SIGKILL)) << line;
        const bool saved = child.printed("SAVED " + std::to_string(saver) + " ");

        const std::string bytes = readBytes(project);
        const bool isOld = bytes == oldBytes;
        const bool isNew = bytes == newBytes;
        ASSERT_TRUE(isOld || isNew) << "the project file is neither the old nor the new one: " << bytes.size()
                                    << " bytes";
        if (saved) {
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

        // A killed save may leave its temporary file (only ever beside the
        // project, never in its place); clear it for the next round.
        for (const wxString& name : otherFiles(folder, known)) {
            EXPECT_TRUE(name.StartsWith(".project.dip.")) << "unexpected file " << name.utf8_string();
            wxRemoveFile(folder + "/" + name);
        }
    }
    child.send("QUIT");
    EXPECT_EQ(child.reap(), 0) << child.output();
    std::printf("kills: %d left the old file, %d the new one (a save takes %.0f ms here, %.0f ms forked, "
                "%.1f ms of it writing into the folder)\n",
                leftOld, leftNew, readySeconds * 1000, forkedSeconds * 1000, writeSeconds * 1000);
    // Kills at the very start land before the rename, the late ones after.
    EXPECT_GT(leftOld, 0) << "no kill landed before the new file was in place";
    EXPECT_GT(leftNew, 0) << "no kill landed after the save";
}
