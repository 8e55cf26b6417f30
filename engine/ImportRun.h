#pragma once
// The pieces of one import or compare run that need no window: the run's
// options, the processor factory they call for, the end-of-run question and
// the run's database transaction.

#include "engine/RecordProcessor.h"
#include "engine/ResultRows.h"

#include <wx/string.h>

#include <memory>

// What the options dialog chose. Every run starts from these defaults.
struct RunOptions
{
    // false: a quick import; true: a comparison.
    bool compare = false;
    bool insertNew = true;
    bool updateExisting = false;
    bool reportErrors = true;
    bool identical = false;
    bool different = true;
    bool newRecords = true;
    bool notInInput = false;
};

// An import factory from a prototype with the import options, or a compare
// factory filling `results` (which a comparison must give).
std::unique_ptr<ProcessorFactory> createProcessorFactory(const RunOptions& options,
                                                         CompareResultMap* results);

// The question that ends an import: "Partial import" when fewer records
// were accepted than expected, else "Import complete".
struct CommitQuestion
{
    wxString caption;
    wxString message;
};
CommitQuestion commitQuestion(int accepted, int expected);

// The box text for a commit the database refused, after an import or a
// comparison (which writes nothing, so only it is lost).
wxString commitFailedText(const wxString& kitText, bool comparison);

// The run's transaction on the database session. Once started, whatever
// way the run is left without commit() having succeeded, it is rolled back,
// so no run leaves a transaction open.
class RunTransaction
{
public:
    RunTransaction() = default;
    ~RunTransaction();
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    // A new session transaction; every statement of the run belongs to it.
    void start();
    // Commits; a failure (IBPP::Exception) rolls back before it passes on.
    void commit();
    void rollback();
    bool isOpen() const { return open; }

private:
    bool open = false;
};
