// The file-name field and its drop target.
#include "wizard/FileTextControl.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

class FileTextControlTest : public ::testing::Test
{
protected:
    // Every test gets a fresh frame as parent. Destroying it in TearDown also destroys the fields
    // created on it, so the tests never delete them.
    void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "drop"); }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
};

TEST_F(FileTextControlTest, NameValueAndDropTarget)
{
    FileTextControl* field = new FileTextControl(frame, "start", 0, "input_file");
    EXPECT_EQ(field->GetName(), "input_file") << "the name is the settings key";
    EXPECT_EQ(field->GetValue(), "start");
    // The field must install a DnDFilename as its drop target, which the drop test below casts to.
    EXPECT_NE(dynamic_cast<DnDFilename*>(field->GetDropTarget()), nullptr);
    FileTextControl* unnamed = new FileTextControl(frame, "", 0, wxString());
    EXPECT_EQ(unnamed->GetName(), "") << "no toolkit default name, so no setting";
}

TEST_F(FileTextControlTest, DropsTakenOnlyWhenOneFileLandsOnAnEditableField)
{
    struct Row {
        std::vector<wxString> files;
        bool readOnly;
        bool taken;
        wxString after;
        const char* why;
    };
    // Each row builds a new field holding "typed", drops r.files on it, and checks whether the
    // drop was taken, the text afterwards and how many wxEVT_TEXT events fired. For example, the
    // second row drops two files: nothing is taken, the text stays "typed" and no event fires.
    const Row rows[] = {
        {{"/home/u/data/in put.csv"}, false, true, "/home/u/data/in put.csv",
         "one file replaces the whole text"},
        {{"/a.csv", "/b.csv"}, false, false, "typed", "two files at once: which one?"},
        {{"/a.csv"}, true, false, "typed", "a read-only field keeps its text"},
        {{}, false, false, "typed", "an empty drop"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        FileTextControl* field = new FileTextControl(frame, "typed", r.readOnly ? wxTE_READONLY : 0, "f");
        int changes = 0;
        field->Bind(wxEVT_TEXT, [&](wxCommandEvent&) { ++changes; });
        DnDFilename* target = static_cast<DnDFilename*>(field->GetDropTarget());
        wxArrayString files;
        for (const wxString& f : r.files)
            files.Add(f);
        EXPECT_EQ(target->OnDropFiles(1, 1, files), r.taken);
        EXPECT_EQ(field->GetValue(), r.after);
        EXPECT_EQ(changes, r.taken ? 1 : 0) << "a taken drop acts as typing";
        // The file manager is told copy or nothing, never move, even when
        // the user asked for a move.
        EXPECT_EQ(target->OnDragOver(1, 1, wxDragMove), r.readOnly ? wxDragNone : wxDragCopy);
        // resultOfDrop is static: it maps taken to copy and refused to none without any field.
        EXPECT_EQ(DnDFilename::resultOfDrop(r.taken), r.taken ? wxDragCopy : wxDragNone);
        // Each row destroys its field, so every row starts from a field of its own.
        field->Destroy();
    }
}

} // namespace
