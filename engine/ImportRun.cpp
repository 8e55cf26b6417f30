/*
 * Builds the window-free parts of a run: the processor factory the options call for, the
 * end-of-run commit question, the text for a refused commit, and the run's transaction. The
 * factory is built from a prototype processor set up from RunOptions. A comparison also passes the
 * caller's result map to the compare factory. RunTransaction keeps an open flag that start() sets
 * and commit() or rollback() clears, so its destructor rolls back only a transaction that is still
 * open.
 */
#include "engine/ImportRun.h"

#include "core/DatabaseSession.h"
#include "core/Errors.h"

#include <wx/intl.h>

std::unique_ptr<ProcessorFactory> createProcessorFactory(const RunOptions& options,
                                                         CompareResultMap* results)
{
    if (!options.compare) {
        const ImportRecordProcessor prototype(options.insertNew, options.updateExisting,
                                              options.reportErrors);
        return std::make_unique<ImportProcessorFactory>(prototype);
    }
    // A comparison without a map is refused before any processor is built; an import never reads
    // results, so null is accepted there.
    if (!results)
        throw TovError("A comparison needs its result map");
    const CompareRecordProcessor prototype(options.identical, options.different, options.newRecords,
                                           options.notInInput);
    return std::make_unique<CompareProcessorFactory>(prototype, *results);
}

CommitQuestion commitQuestion(int accepted, int expected)
{
    // Example: 98 accepted of 100 expected gives "Partial import" with "98 of 100 records
    // imported."; accepted equal to or above expected gives the complete form, which shows only
    // accepted.
    if (accepted < expected)
        return {_("Partial import"),
                wxString::Format(_("%d of %d records imported.\nDo you wish to commit?"), accepted,
                                 expected)};
    return {_("Import complete"),
            wxString::Format(_("All %d records imported.\nDo you wish to commit?"), accepted)};
}

wxString commitFailedText(const wxString& kitText, bool comparison)
{
    const wxString what = comparison
        ? _("The database refused to commit: the comparison was not completed.\n\n")
        : _("The database refused to commit: nothing of this run was saved.\n\n");
    return what + databaseErrorText(kitText);
}

void RunTransaction::start()
{
    getDatabaseSession().startTransaction();
    open = true;
}

RunTransaction::~RunTransaction()
{
    // This also runs while an exception unwinds the run, and touches only a transaction that
    // start() opened and nothing has closed.
    if (open)
        rollbackQuietly(getDatabaseSession().getTransaction());
}

void RunTransaction::commit()
{
    DatabaseSession& session = getDatabaseSession();
    try {
        session.commit();
        open = false;
    } catch (...) {
        // Cleared before the rollback, so the destructor does not roll back a second time; the
        // commit failure is then rethrown to the caller.
        open = false;
        rollbackQuietly(session.getTransaction());
        throw;
    }
}

void RunTransaction::rollback()
{
    // Cleared before the call, so even a rollback that throws leaves the destructor nothing to do.
    open = false;
    getDatabaseSession().rollback();
}
