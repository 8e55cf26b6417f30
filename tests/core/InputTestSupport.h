#pragma once
// Shared pieces of the input-analysis window tests: a tree to fill, a
// progress stand-in that can press Cancel, and dialog expectations that
// check what the boxes say.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "core/AdvancedMessageDialog.h"
#include "core/InputAnalysis.h"
#include "core/NodeData.h"

// A dialog nobody expected fails the test and is answered with Cancel
// instead of waiting for a click that never comes.
#define wxTEST_DIALOG_HOOK_CLASS SafeModalHook
#include <wx/testing.h>
class SafeModalHook : public wxTestingModalHook
{
public:
    SafeModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func)
    {
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        const int answer = wxTestingModalHook::Enter(dialog);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
    void ReportFailure(const wxString& message) override { ADD_FAILURE() << message.utf8_string(); }
};

// Runs code with no modal dialog allowed.
#define EXPECT_NO_DIALOG(code)             \
    do {                                   \
        SafeModalHook noDialog;            \
        code;                              \
        noDialog.CheckUnmetExpectations(); \
    } while (0)

// A message box with this text and caption, answered with OK.
class ExpectMessageBox : public wxExpectModalBase<wxMessageDialog, ExpectMessageBox>
{
public:
    ExpectMessageBox(const wxString& text, const wxString& caption, bool textIsPrefix = false)
        : text(text), caption(caption), prefix(textIsPrefix)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        if (prefix)
            EXPECT_TRUE(dialog->GetMessage().StartsWith(text)) << dialog->GetMessage().utf8_string();
        else
            EXPECT_EQ(dialog->GetMessage().utf8_string(), text.utf8_string());
        EXPECT_EQ(dialog->GetTitle().utf8_string(), caption.utf8_string());
        if (shown)
            *shown = dialog->GetMessage();
        return wxID_OK;
    }

public:
    wxString* shown = nullptr;

private:
    wxString text;
    wxString caption;
    bool prefix;
};

// All static texts of a window, wrapped lines joined again with blanks.
inline wxString windowTexts(wxWindow* window)
{
    wxString all;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            wxString label = text->GetLabel();
            label.Replace("\n", " ");
            all += label + "|";
        }
        all += windowTexts(child);
    }
    return all;
}

// The "Inconsistent lines" box: records its texts, ticks the check box when
// asked, answers OK.
class ExpectInconsistentLines : public wxExpectModalBase<AdvancedMessageDialog, ExpectInconsistentLines>
{
public:
    ExpectInconsistentLines(std::vector<wxString>* texts, bool tick) : texts(texts), tick(tick) {}

protected:
    int OnInvoked(AdvancedMessageDialog* dialog) const override
    {
        texts->push_back(windowTexts(dialog));
        if (tick) {
            wxCheckBox* box = nullptr;
            std::function<void(wxWindow*)> find = [&](wxWindow* w) {
                for (wxWindow* c : w->GetChildren()) {
                    if (auto* b = dynamic_cast<wxCheckBox*>(c))
                        box = b;
                    find(c);
                }
            };
            find(dialog);
            EXPECT_NE(box, nullptr) << "no check box";
            if (box)
                box->SetValue(true);
        }
        return wxID_OK;
    }

private:
    std::vector<wxString>* texts;
    bool tick;
};

// Records the progress dialogs opened and their check points; answers Cancel
// at the cancelAt-th check point (from 1) of the dialog titled cancelTitle.
struct ProgressLog
{
    struct Opened
    {
        wxString title;
        wxString message;
        int64_t maximum;
        std::vector<int64_t> values;
        std::vector<wxString> messages;
    };
    std::vector<Opened> opened;
    wxString cancelTitle;
    int cancelAt = 0;

    ProgressFactory factory()
    {
        return [this](const wxString& title, const wxString& message, int64_t maximum) {
            opened.push_back({title, message, maximum, {}, {}});
            return std::unique_ptr<ProgressMonitor>(new Monitor(*this, opened.size() - 1));
        };
    }

    class Monitor : public ProgressMonitor
    {
    public:
        Monitor(ProgressLog& log, size_t index) : log(log), index(index) {}
        bool update(int64_t value, const wxString& message) override
        {
            Opened& o = log.opened[index];
            o.values.push_back(value);
            o.messages.push_back(message);
            return !(o.title == log.cancelTitle && static_cast<int>(o.values.size()) == log.cancelAt);
        }

    private:
        ProgressLog& log;
        size_t index;
    };
};

// A frame with a tree to fill and the field defaults of a new project.
class InputTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "input");
        tree = new wxTreeCtrl(frame, wxID_ANY);
        defaults.emptyAsNull = false;
        defaults.trim = true;
        defaults.dateFormat = "%Y-%m-%d";
        defaults.timeFormat = "%H:%M:%S";
        defaults.timestampFormat = "%Y-%m-%dT%H:%M:%S";
        defaults.decimalSeparator = ".";
        resetInconsistentLinesWarning();
    }
    void TearDown() override { frame->Destroy(); }

    InputAnalysisTarget target()
    {
        return InputAnalysisTarget{*tree, defaults, frame, progress.factory(), longest};
    }

    static wxString dataFile(const char* name)
    {
        return wxString(QV_TEST_DATA_DIR) + "/input/" + name;
    }

    std::vector<wxTreeItemId> children(const wxTreeItemId& item) const
    {
        std::vector<wxTreeItemId> out;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(item, cookie); c.IsOk(); c = tree->GetNextChild(item, cookie))
            out.push_back(c);
        return out;
    }
    // Child texts, attributes marked with a leading '@'.
    std::vector<std::string> childNames(const wxTreeItemId& item) const
    {
        std::vector<std::string> out;
        for (const wxTreeItemId& c : children(item)) {
            NodeData* n = node(c);
            out.push_back(std::string(n && n->xmlProperty ? "@" : "") + tree->GetItemText(c).utf8_string());
        }
        return out;
    }
    // The item at a path of child texts from the root ("@" marks attributes).
    wxTreeItemId at(std::initializer_list<const char*> path) const
    {
        wxTreeItemId item = tree->GetRootItem();
        for (const char* step : path) {
            wxTreeItemId next;
            for (const wxTreeItemId& c : children(item)) {
                NodeData* n = node(c);
                std::string name = std::string(n && n->xmlProperty ? "@" : "") + tree->GetItemText(c).utf8_string();
                if (name == step) {
                    next = c;
                    break;
                }
            }
            if (!next.IsOk()) {
                ADD_FAILURE() << "no item " << step;
                return wxTreeItemId();
            }
            item = next;
        }
        return item;
    }
    NodeData* node(const wxTreeItemId& item) const
    {
        return item.IsOk() ? dynamic_cast<NodeData*>(tree->GetItemData(item)) : nullptr;
    }

    wxFrame* frame = nullptr;
    wxTreeCtrl* tree = nullptr;
    FieldDefaults defaults;
    ProgressLog progress;
    int longest = -1;
};
