// Remembered prompt answers, through a replaceable answer source (no window).
#include "engine/RecordDialog.h"
#include "engine/StopImportException.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <deque>

namespace {

class PromptAnswers : public ::testing::Test
{
protected:
    PromptAnswers()
    {
        RecordDialog::resetAnswers();
        RecordDialog::setAnswerSource([this](const RecordDialog::Prompt& p) {
            asked.push_back(p.code);
            const RecordDialog::Answer a = queue.front();
            queue.pop_front();
            return a;
        });
    }
    ~PromptAnswers() override
    {
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
    }

    int ask(const char* code, bool allowSetNull = true)
    {
        return RecordDialog::ask(nullptr, "message", code, false, allowSetNull);
    }

    std::deque<RecordDialog::Answer> queue;
    std::vector<wxString> asked;
};

} // namespace

TEST_F(PromptAnswers, UntickedAnswerStandsForItsCodeOnly)
{
    queue = {{wxID_APPLY, false}, {wxID_OK, true}, {wxID_OK, true}};
    EXPECT_EQ(ask("INVALID_VALUE"), wxID_APPLY);
    EXPECT_EQ(ask("INVALID_VALUE"), wxID_APPLY) << "remembered";
    EXPECT_EQ(ask("INVALID_VALUE_2"), wxID_OK) << "another code still asks";
    EXPECT_EQ(ask("INVALID_VALUE_2"), wxID_OK) << "ticked: asks again";
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(PromptAnswers, CodesCompareCaseSensitively)
{
    queue = {{wxID_OK, false}, {wxID_OK, true}};
    ask("BAD_PK");
    ask("bad_pk");
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PromptAnswers, ResetForgetsEverything)
{
    queue = {{wxID_OK, false}, {wxID_APPLY, true}};
    ask("RECORD_FAIL");
    EXPECT_EQ(RecordDialog::ask(nullptr, "", "", false, false, true), 0);
    EXPECT_EQ(ask("RECORD_FAIL"), wxID_APPLY);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PromptAnswers, StopThrowsAnEmptyStopAndIsNeverRemembered)
{
    queue = {{wxID_CANCEL, false}, {wxID_OK, true}};
    try {
        ask("RECORD_EXISTS");
        FAIL() << "Stop returned";
    } catch (const StopImportException& e) {
        EXPECT_TRUE(e.message.empty());
    }
    EXPECT_EQ(ask("RECORD_EXISTS"), wxID_OK);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PromptAnswers, SetNullWhereNotOfferedCountsAsSkip)
{
    queue = {{wxID_APPLY, true}};
    EXPECT_EQ(ask("RECORD_FAIL", false), wxID_OK);
}
