#pragma once
// A fresh embedded database made the session's current connection, with a
// run transaction started, and record prompts answered by the test.

#include "core/DatabaseSession.h"
#include "core/NodeData.h"
#include "engine/RecordDialog.h"
#include "engine/RecordValues.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What one prompt showed.
struct SeenPrompt
{
    wxString code;
    wxString message;
    bool keysOnly;
    bool allowSetNull;
    // The record's entries as the prompt's grid lists them.
    std::vector<std::pair<wxString, wxString>> rows;
};

class ImportFixture : public ::testing::Test
{
protected:
    explicit ImportFixture(const std::string& connectionCharset = "UTF8")
    {
        DatabaseSession& s = getDatabaseSession();
        if (!s.connect(stdToWx(t.server()), stdToWx(t.path()), stdToWx(t.user()),
                       stdToWx(t.password()), connectionCharset))
            throw std::runtime_error("cannot connect the session");
        s.acceptCandidate();
        RecordDialog::resetAnswers();
        RecordDialog::setAnswerSource([this](const RecordDialog::Prompt& p) {
            prompts.push_back(SeenPrompt{p.code, p.message, p.keysOnly, p.allowSetNull, p.rows});
            if (answers.empty())
                return RecordDialog::Answer{wxID_OK, true};
            const RecordDialog::Answer a = answers.front();
            answers.pop_front();
            return a;
        });
    }

    ~ImportFixture() override
    {
        RecordDialog::setAnswerSource({});
        RecordDialog::resetAnswers();
        // The session's connection must go before the fixture drops the file.
        releaseDatabaseSession();
    }

    // Runs DDL and data set-up on the fixture's own connection, committed,
    // then starts the run's transaction on the session.
    void setUpTables(const std::string& script)
    {
        t.exec(script);
        getDatabaseSession().startTransaction();
    }

    NodeData* column(const wxString& dbName, bool key = false, bool trim = false,
                     bool emptyAsNull = false)
    {
        nodes.push_back(std::make_unique<NodeData>(dbName.Lower(), emptyAsNull, trim, "%Y-%m-%d   ",
                                                   "%H:%M:%S   ", "%Y-%m-%d %H:%M:%S", "."));
        NodeData* n = nodes.back().get();
        n->dbName = dbName;
        n->primaryKey = key;
        return n;
    }

    // The first column of the first row through the session's transaction,
    // as text; "[null]" for NULL, "[none]" without a row.
    std::string query(const std::string& sql)
    {
        IBPP::Statement st = getDatabaseSession().createStatement();
        st->Prepare(sql);
        st->Execute();
        if (!st->Fetch())
            return "[none]";
        std::string value;
        if (st->Get(1, value))
            return "[null]";
        return value;
    }

    TempDatabase t;
    std::vector<std::unique_ptr<NodeData>> nodes;
    std::vector<SeenPrompt> prompts;
    std::deque<RecordDialog::Answer> answers;
};
