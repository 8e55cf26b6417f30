#pragma once
// The wizard's window tests: a fixture with a fresh home, and driving a
// real modal run step by step.
#include "core/DatabaseSession.h"
#include "core/ProjectSettings.h"
#include "core/TempHome.h"
#include "gui/GuiTestHelpers.h"
#include "wizard/MainWizard.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/file.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using P = WizardPageId;

// Releases the session's connections before a database made earlier in the
// test is dropped.
struct SessionRelease
{
    ~SessionRelease() { releaseDatabaseSession(); }
};

// A fresh home (no last.dip, no configuration) per test.
class WizardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (wizard)
            wizard->Destroy();
        releaseDatabaseSession();
    }
    MainWizard& make()
    {
        wizard = new MainWizard(nullptr);
        return *wizard;
    }
    ProjectSettings controls()
    {
        ProjectSettings s;
        wizard->saveSettings(s);
        return s;
    }
    wxString value(const wxString& key)
    {
        wxString v;
        EXPECT_TRUE(controls().lookup(key, v)) << key;
        return v;
    }
    // Next (forward) or Back on a page, through the page's own handler chain
    // as the wizard sends it; true when the change was allowed.
    bool change(P page, bool forward = true)
    {
        wxWizardPage* p = wizard->getPage(page);
        wxWizardEvent ev(wxEVT_WIZARD_PAGE_CHANGING, wizard->GetId(), forward, p);
        ev.SetEventObject(p);
        p->GetEventHandler()->ProcessEvent(ev);
        return ev.IsAllowed();
    }
    static bool writeProject(const wxString& path, const std::map<wxString, wxString>& values)
    {
        ProjectSettings s;
        for (const auto& [k, v] : values)
            s.set(k, v);
        return s.save(path);
    }

    TempHome home;
    MainWizard* wizard = nullptr;
};

// The boxes shown while a wizard button was pressed.
inline ShownBox pressBoxes;

// Presses a wizard button as the user does; any message box is answered.
inline void press(MainWizard& w, wxWindowID id)
{
    wxButton* b = wxDynamicCast(w.FindWindow(id), wxButton);
    ASSERT_NE(b, nullptr);
    wxTEST_DIALOG(clickButton(b), RecordBoxes(&pressBoxes));
}

// Runs the wizard for real, doing `steps` one after another inside its
// modal loop; a wizard still open after the last step is cancelled so that
// a fault fails the test instead of hanging it.
inline bool runWithSteps(MainWizard& w, bool fromDatabasePage, std::vector<std::function<void()>> steps)
{
    steps.push_back([&w] {
        if (w.IsModal())
            w.EndModal(wxID_CANCEL);
    });
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<std::function<void(size_t)>>();
    *next = [&w, shared, next](size_t i) {
        if (i >= shared->size() || !w.IsModal())
            return;
        (*shared)[i]();
        if (w.IsModal())
            w.CallAfter([next, i] { (*next)(i + 1); });
    };
    w.CallAfter([next] { (*next)(0); });
    const bool result = w.run(fromDatabasePage);
    *next = nullptr;
    return result;
}

