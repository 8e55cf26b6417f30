// Remembered prompt answers, through a replaceable answer source (no window).
#include "core/NodeData.h"
#include "core/ShownText.h"
#include "engine/RecordDialog.h"
#include "engine/RecordValues.h"
#include "engine/StopImportException.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <deque>
#include <memory>
#include <utility>

namespace {

// Each test scripts its answers in queue. The installed source records the code of every prompt
// that reaches it in asked and hands out the next scripted answer, so the size of asked counts the
// prompts that were not answered from memory. A test must queue at least as many answers as there
// are prompts that reach the source.
class PromptAnswers : public ::testing::Test
{
protected:
    PromptAnswers()
    {
        // The reset comes first so that answers remembered by an earlier test cannot keep a prompt
        // from reaching the new source.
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
        // Clearing the source and the remembered answers leaves neither the lambda, which captures
        // this fixture, nor any answer behind for the next test.
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
    }

    int ask(const char* code, bool allowSetNull = true)
    {
        // No record values and a fixed message are passed, so only the code and whether set-null
        // is offered vary between calls.
        return RecordDialog::ask(nullptr, "message", code, false, allowSetNull);
    }

    std::deque<RecordDialog::Answer> queue;
    std::vector<wxString> asked;
};

} // namespace

TEST_F(PromptAnswers, UntickedAnswerStandsForItsCodeOnly)
{
    // Trace: the first INVALID_VALUE pops APPLY with false, which is remembered, so the second
    // call never reaches the source. Both INVALID_VALUE_2 calls pop an answer because an answer
    // given with true is not remembered, which makes three prompts in all.
    queue = {{wxID_APPLY, false}, {wxID_OK, true}, {wxID_OK, true}};
    EXPECT_EQ(ask("INVALID_VALUE"), wxID_APPLY);
    EXPECT_EQ(ask("INVALID_VALUE"), wxID_APPLY) << "remembered";
    EXPECT_EQ(ask("INVALID_VALUE_2"), wxID_OK) << "another code still asks";
    EXPECT_EQ(ask("INVALID_VALUE_2"), wxID_OK) << "ticked: asks again";
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(PromptAnswers, CodesCompareCaseSensitively)
{
    // BAD_PK is remembered with false, yet bad_pk still pops the second answer.
    queue = {{wxID_OK, false}, {wxID_OK, true}};
    ask("BAD_PK");
    ask("bad_pk");
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PromptAnswers, ResetForgetsEverything)
{
    queue = {{wxID_OK, false}, {wxID_APPLY, true}};
    ask("RECORD_FAIL");
    // With the last argument true and no code, the call forgets every remembered answer and
    // returns 0 without asking. RECORD_FAIL therefore reaches the source again and pops APPLY.
    EXPECT_EQ(RecordDialog::ask(nullptr, "", "", false, false, true), 0);
    EXPECT_EQ(ask("RECORD_FAIL"), wxID_APPLY);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(PromptAnswers, StopThrowsAnEmptyStopAndIsNeverRemembered)
{
    // Cancel comes with false, yet the second ask still pops the next answer, so the stop was not
    // remembered.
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
    // APPLY, when set-null is not offered, is returned as wxID_OK.
    EXPECT_EQ(ask("RECORD_FAIL", false), wxID_OK);
}

// The source gets the prompt as the dialog shows it: a NUL in the message
// or in a value as its mark (GTK would end the text there), the record
// itself unchanged.
TEST_F(PromptAnswers, TheSourceGetsTheMessageAndRowsAsShown)
{
    const wxString nul(wxUniChar(0));
    const wxString mark{wxUniChar(shownNulMark)};
    auto column = [](const wxString& dbName, bool key) {
        auto node = std::make_unique<NodeData>("n" + dbName, false, false, "", "", "", ".");
        node->dbName = dbName;
        node->primaryKey = key;
        return node;
    };
    const auto id = column("ID", true);
    const auto qty = column("QTY", false);
    // An empty dbName keeps this column out of the rows, even though its value holds a NUL too.
    const auto unmapped = column("", false);
    RecordValues values;
    values.setValue(id.get(), "A" + nul + "B");
    values.setValue(qty.get(), "3" + nul + "0");
    values.setValue(unmapped.get(), "x" + nul);

    using Rows = std::vector<std::pair<wxString, wxString>>;
    struct Case
    {
        const char* why;
        wxString message;
        bool keysOnly;
        wxString shownMessage;
        Rows rows;
    };
    const Case cases[] = {
        {"a value quoted in the message, every mapped column listed", "bad value '3" + nul + "0'", false,
         "bad value '3" + mark + "0'", Rows{{"ID", "A" + mark + "B"}, {"QTY", "3" + mark + "0"}}},
        {"only the keys", "m", true, "m", Rows{{"ID", "A" + mark + "B"}}},
    };
    std::vector<RecordDialog::Prompt> seen;
    // Answering true keeps the answer from being remembered, so the second case, which uses the
    // same code, still reaches this source.
    RecordDialog::setAnswerSource([&seen](const RecordDialog::Prompt& p) {
        seen.push_back(p);
        return RecordDialog::Answer{wxID_OK, true};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        seen.clear();
        EXPECT_EQ(RecordDialog::ask(&values, c.message, "INVALID_VALUE", c.keysOnly, true), wxID_OK);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, c.shownMessage);
        EXPECT_EQ(seen[0].rows, c.rows);
        EXPECT_EQ(seen[0].values, &values) << "the record itself";
    }
    // The marking applies only to what the source receives; the record's own text keeps the NUL.
    wxString kept;
    ASSERT_TRUE(values.getValue(qty.get(), kept));
    EXPECT_EQ(kept, "3" + nul + "0") << "only what is shown is marked";
}
