// The Help menu: the built-in manual (its structure, its pictures in the
// memory file system, its window) and the about box's texts.
#include "gui/HelpCommands.h"

#include "GuiTestHelpers.h"
#include "core/PrintableHtmlWindow.h"
#include "gui/MainFrame.h"
#include "gui/ManualFiles.h"

#include <gtest/gtest.h>
#include <wx/aboutdlg.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/regex.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The pictures the manual names, with the size its img elements give them.
struct Picture
{
    // Name of the embedded file, as also used after the "memory:" prefix in the page's src
    // attributes.
    const char* name;
    int width;
    int height;
};
// Twelve pictures. Each width and height must match both the img element's attributes and the size
// of the PNG itself.
const Picture pictures[] = {
    {"compare_off_small.png", 344, 195},       {"csv_settings_small.png", 400, 313},
    {"data_comparer_small.png", 500, 370},     {"data_import_small.png", 350, 322},
    {"data_sample_small.png", 400, 313},       {"db_settings_small.png", 400, 313},
    {"default_field_settings_small.png", 400, 313}, {"flat_file_settings_small.png", 400, 313},
    {"input_file_settings_small.png", 400, 313}, {"master_link_small.png", 340, 267},
    {"virtual_column_small.png", 350, 306},    {"quorvane_main_screen_small.png", 600, 459},
};

// Linear search of the compiled-in file table by exact name. Returns null when no entry matches.
const EmbeddedFile* findFile(const std::string& name)
{
    for (size_t i = 0; i < manualFileCount; ++i)
        if (name == manualFiles[i].name)
            return &manualFiles[i];
    return nullptr;
}

std::string storedPage()
{
    const EmbeddedFile* f = findFile("manual.html");
    // The length comes from the table entry, not a terminator, so any NUL bytes in the page are
    // kept.
    return f ? std::string(reinterpret_cast<const char*>(f->data), f->size) : std::string();
}

// Every match of `pattern`'s first group in `text`.
std::vector<wxString> allMatches(const wxString& text, const wxString& pattern)
{
    std::vector<wxString> found;
    // Advanced syntax allows the non-greedy .*? used by the callers. Matching ignores case, so
    // upper-case tags count too.
    wxRegEx re(pattern, wxRE_ADVANCED | wxRE_ICASE);
    wxString rest = text;
    size_t start = 0, length = 0;
    // Group 0 gives the whole match's offset and length within rest. The text after it is searched
    // next, so matches never overlap.
    while (re.Matches(rest) && re.GetMatch(&start, &length, 0)) {
        found.push_back(re.GetMatch(rest, 1));
        rest = rest.Mid(start + length);
    }
    return found;
}

// The value of attribute `name` in one tag's text, empty when missing.
wxString attribute(const wxString& tag, const wxString& name)
{
    // The name must follow whitespace and the value must be in double quotes, so an unquoted or
    // single-quoted attribute yields an empty string.
    wxRegEx re("\\s" + name + "=\"([^\"]*)\"", wxRE_ADVANCED | wxRE_ICASE);
    return re.Matches(tag) ? re.GetMatch(tag, 1) : wxString();
}

// Collects every message logged while it exists.
class LogCapture : public wxLog
{
public:
    // Installs itself as the active log target and keeps the previous one, which the destructor
    // restores. Capture is thus limited to the object's scope.
    LogCapture() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous); }
    std::vector<wxString> messages;

protected:
    // The log level is ignored; every message is recorded.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { messages.push_back(msg); }

private:
    wxLog* previous;
};

// Joins texts one per line for failure messages.
wxString joined(const std::vector<wxString>& texts)
{
    wxString all;
    for (const wxString& t : texts)
        all += t + "\n";
    return all;
}

}

TEST(ManualPage, IsHtml401InLatin1WithOneHeadingAndContentsLinkingToAnchors)
{
    const std::string raw = storedPage();
    ASSERT_FALSE(raw.empty()) << "manual.html is compiled in";
    // The doctype must start at offset 0, with nothing before it.
    EXPECT_EQ(raw.find("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""), 0u);
    EXPECT_NE(raw.find("content=\"text/html; charset=ISO-8859-1\""), std::string::npos);
    // Every byte is checked. Bytes 0x80 to 0x9F fail, as do control codes other than newline,
    // carriage return and tab.
    for (size_t i = 0; i < raw.size(); ++i) {
        const unsigned char c = raw[i];
        // C1 codes are no ISO-8859-1 text; they are what UTF-8 leaves behind.
        ASSERT_FALSE(c >= 0x80 && c < 0xA0) << "byte " << i << " is a control code";
        ASSERT_FALSE(c < 0x20 && c != '\n' && c != '\r' && c != '\t') << "byte " << i;
    }

    // Structural checks run on getManualPage's text rather than on the raw bytes.
    const wxString page = getManualPage();
    EXPECT_EQ(allMatches(page, "<h1[^>]*>(.*?)</h1>").size(), 1u);
    EXPECT_EQ(allMatches(page, "<title>(.*?)</title>").size(), 1u);

    // Inserting into a set reveals a repeated anchor name, because insert's second member is false
    // for a duplicate.
    std::set<wxString> anchors;
    for (const wxString& a : allMatches(page, "<a\\s+name=\"([^\"]+)\""))
        EXPECT_TRUE(anchors.insert(a).second) << "anchor " << a << " defined twice";
    const std::vector<wxString> links = allMatches(page, "<a\\s+href=\"([^\"]*)\"");
    // ASSERT stops the test here because the link checks below are meaningless without the
    // contents.
    ASSERT_GE(links.size(), 14u) << "contents: eight sections and six subsections";
    for (const wxString& link : links) {
        ASSERT_TRUE(link.StartsWith("#")) << link << ": every link stays in the page";
        EXPECT_EQ(anchors.count(link.Mid(1)), 1u) << link << " has no anchor";
    }
    // The contents are a list nested once, for the wizard's subsections.
    const size_t contents = page.find("<ul>");
    // The contents must come before the first h2. Exactly two ul openings between them mean one
    // outer list and one nested list.
    const size_t firstSection = page.find("<h2");
    ASSERT_LT(contents, firstSection);
    EXPECT_EQ(allMatches(page.Mid(contents, firstSection - contents), "(<ul>)").size(), 2u);
}

TEST(ManualPage, HasEightSectionsAndTheWizardsSixSubsections)
{
    const wxString page = getManualPage();
    // The captured group is a heading's inner text, which includes its anchor element. The
    // attribute lookup below reads the name from that text.
    const std::vector<wxString> sections = allMatches(page, "<h2[^>]*>(.*?)</h2>");
    ASSERT_EQ(sections.size(), 8u) << joined(sections);
    const std::vector<wxString> subsections = allMatches(page, "<h3[^>]*>(.*?)</h3>");
    ASSERT_EQ(subsections.size(), 6u) << joined(subsections);

    // Each section heading carries its anchor, which the contents link to.
    for (const wxString& heading : sections)
        EXPECT_FALSE(attribute(heading, "name").empty()) << heading;
    // Every subsection lies between the wizard's heading and the next one.
    const size_t wizard = page.find("<h2><a name=\"wizard\">");
    // The wizard section is found by its exact heading and anchor markup.
    ASSERT_NE(wizard, wxString::npos);
    const size_t nextSection = page.find("<h2", wizard + 1);
    // Every h3 in the whole page is visited, not only those after the wizard.
    for (size_t at = page.find("<h3"); at != wxString::npos; at = page.find("<h3", at + 1)) {
        EXPECT_GT(at, wizard);
        EXPECT_LT(at, nextSection);
    }
}

TEST(ManualPage, NamesTheTwelvePicturesAtTheirSizesAndEachOneIsCompiledIn)
{
    const wxString page = getManualPage();
    std::map<wxString, wxString> tags;
    // Tags are keyed by src, so a repeated src collapses into one entry and makes the size check
    // fail.
    for (const wxString& tag : allMatches(page, "(<img[^>]*>)"))
        tags[attribute(tag, "src")] = tag;
    EXPECT_EQ(tags.size(), std::size(pictures)) << "one img element per picture";

    size_t compiledPictures = 0;
    for (size_t i = 0; i < manualFileCount; ++i)
        compiledPictures += wxString(manualFiles[i].name).EndsWith(".png");
    EXPECT_EQ(compiledPictures, std::size(pictures)) << "no picture the page does not name";

    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        // The page's src must be the embedded name prefixed with "memory:".
        const auto it = tags.find(wxString("memory:") + p.name);
        ASSERT_NE(it, tags.end()) << "src points into the memory file system";
        EXPECT_EQ(attribute(it->second, "width"), wxString::Format("%d", p.width));
        EXPECT_EQ(attribute(it->second, "height"), wxString::Format("%d", p.height));
        EXPECT_FALSE(attribute(it->second, "alt").empty());
        EXPECT_FALSE(attribute(it->second, "title").empty());

        const EmbeddedFile* f = findFile(p.name);
        ASSERT_NE(f, nullptr);
        // The PNG is decoded straight from the embedded bytes, without the memory file system.
        wxMemoryInputStream in(f->data, f->size);
        wxImage image;
        ASSERT_TRUE(image.LoadFile(in, wxBITMAP_TYPE_PNG));
        EXPECT_EQ(image.GetWidth(), p.width) << "drawn at the size the page shows it";
        EXPECT_EQ(image.GetHeight(), p.height);
    }
}

// Each case is given as raw bytes with an explicit length, so NUL bytes and bytes above 0x7F reach
// buildManualPage unchanged.
TEST(ManualPage, BytesWidenOneByOneAndEverySrcPointsToMemory)
{
    struct Case
    {
        const char* why;
        std::string bytes;
        wxString expected;
    };
    // Each byte becomes the character with the same code, so two bytes always give two characters.
    // Only src=" is rewritten to src="memory:.
    const Case cases[] = {
        {"Latin-1 letters keep their code", "caf\xE9 \xFC\xDF", wxString::FromUTF8("café üß")},
        {"a byte above 0x7F is no UTF-8 lead here", "\xC3\xA9", wxString(L"\u00C3\u00A9")},
        {"every src is redirected, not only the first",
         "<img src=\"a.png\"><img src=\"b.png\">",
         "<img src=\"memory:a.png\"><img src=\"memory:b.png\">"},
        {"only the attribute with its double quote is touched", "src=a.png href=\"src.png\"",
         "src=a.png href=\"src.png\""},
        {"an embedded NUL does not end the page", std::string("a\0b", 3), wxString(L"a\u0000b", 3)},
        {"empty stays empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buildManualPage(c.bytes.data(), c.bytes.size()), c.expected) << c.why;
}

TEST(AboutBox, NamesProgramVersionAndPurpose)
{
    wxAboutDialogInfo info;
    // fillAboutInfo only fills the info structure, so the texts can be checked without showing a
    // dialog.
    fillAboutInfo(info);
    EXPECT_EQ(info.GetName(), "Quorvane");
    EXPECT_EQ(info.GetVersion(), "1.0.3");
    EXPECT_EQ(info.GetDescription(), "Load data from XML, CSV and flat files into Firebird databases");
}

class ManualWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new MainFrame();
        // A fixed position and size let the manual window's centring be checked against known
        // coordinates.
        frame->SetSize(wxRect(100, 80, 900, 650));
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // Manual windows are found as shown frames among the main window's children.
    std::vector<wxFrame*> manualWindows() const
    {
        std::vector<wxFrame*> found;
        for (wxWindow* w : frame->GetChildren())
            if (wxFrame* f = dynamic_cast<wxFrame*>(w); f && f->IsShown())
                found.push_back(f);
        return found;
    }
    static PrintableHtmlWindow* viewOf(wxFrame* f)
    {
        // The frame's first child must be the HTML view. Null is returned when there is no child
        // or it has another type.
        return f->GetChildren().empty() ? nullptr
                                        : dynamic_cast<PrintableHtmlWindow*>(f->GetChildren().front());
    }

    MainFrame* frame = nullptr;
};

TEST_F(ManualWindow, OpensTwiceFromTheMenuWithEveryPictureAndNoComplaint)
{
    // The capture is installed before the commands run, so messages logged while the pictures are
    // registered reach it.
    LogCapture log;
    EXPECT_TRUE(frame->isCommandEnabled(idManual));
    EXPECT_TRUE(frame->isCommandEnabled(idAbout));
    ASSERT_TRUE(frame->ProcessCommand(idManual));
    ASSERT_TRUE(frame->ProcessCommand(idManual));
    // Messages may be buffered; flushing delivers them before the check.
    wxLog::FlushActive();

    const std::vector<wxFrame*> windows = manualWindows();
    ASSERT_EQ(windows.size(), 2u) << "each use opens another window";
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_TRUE(log.messages.empty()) << "a picture that cannot be opened is logged:\n"
                                      << joined(log.messages);
    // A false result here shows that registration happened once, when the first window opened.
    EXPECT_FALSE(registerManualImages()) << "the pictures were registered by the first window";

    // Opening memory: names through wxFileSystem checks that the pictures are reachable the way
    // the HTML view loads them.
    wxFileSystem fs;
    for (const Picture& p : pictures) {
        std::unique_ptr<wxFSFile> file(fs.OpenFile(wxString("memory:") + p.name));
        ASSERT_TRUE(file) << p.name;
        wxImage image(*file->GetStream(), wxBITMAP_TYPE_PNG);
        EXPECT_EQ(image.GetWidth(), p.width) << p.name;
    }
    for (wxFrame* w : windows) {
        EXPECT_EQ(w->GetTitle(), "Manual");
        EXPECT_EQ(w->GetSize(), wxSize(700, 570));
        EXPECT_TRUE(w->GetIcon().IsOk()) << "the main window's icon";
        const wxPoint centre = w->GetRect().GetPosition() + w->GetSize() / 2;
        const wxPoint parentCentre = frame->GetRect().GetPosition() + frame->GetSize() / 2;
        // A tolerance of one pixel allows for rounding when the sizes are halved.
        EXPECT_LE(std::abs(centre.x - parentCentre.x), 1) << "centred over the main window";
        EXPECT_LE(std::abs(centre.y - parentCentre.y), 1);
        PrintableHtmlWindow* view = viewOf(w);
        ASSERT_NE(view, nullptr) << "the view is the frame's only child";
        EXPECT_EQ(view->getPageSource(), getManualPage()) << "kept for printing";
    }
}

TEST_F(ManualWindow, ContentsLinkScrollsInTheSameWindowKeepingItsTitle)
{
    // Calls the menu handler directly. The temporary event lives until the end of the statement.
    frame->OnManual(*std::make_unique<wxCommandEvent>(wxEVT_MENU, idManual));
    const std::vector<wxFrame*> windows = manualWindows();
    ASSERT_EQ(windows.size(), 1u);
    PrintableHtmlWindow* view = viewOf(windows[0]);
    ASSERT_NE(view, nullptr);
    // A link holding only an anchor scrolls the loaded page instead of loading another one.
    ASSERT_TRUE(view->LoadPage("#wizard_fixed"));
    EXPECT_EQ(view->GetOpenedAnchor(), "wizard_fixed");
    EXPECT_EQ(windows[0]->GetTitle(), "Manual");
    EXPECT_EQ(view->getPageSource(), getManualPage()) << "no other page was loaded";
}

// The log capture of the window test above must see a picture registered a
// second time. Each suite runs in a process of its own and this one holds
// only this test, so nothing is registered yet here.
TEST(ManualLogCapture, SeesAPictureRegisteredTwice)
{
    // In this fresh process nothing has been registered, so the first call does register.
    ASSERT_TRUE(registerManualImages()) << "the first call registers";
    EXPECT_FALSE(registerManualImages()) << "later calls do nothing";
    LogCapture log;
    // The name is already registered by the call above; wxMemoryFSHandler logs a message about
    // this.
    wxMemoryFSHandler::AddFile(pictures[0].name, "x", 1);
    // The message is flushed to the capture while it is still installed.
    wxLog::FlushActive();
    EXPECT_FALSE(log.messages.empty());
}
