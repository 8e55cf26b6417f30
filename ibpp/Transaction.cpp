// Transactions of one connection.
#include "ibpp/KitInternal.h"

namespace IBPP {
namespace detail {

// TransactionImpl wraps one engine transaction of a connection and lists itself in the database's
// transactions from construction until destruction. Start builds a transaction parameter block
// from the access, isolation and lock settings, then opens the handle. Commit and Rollback end the
// handle and call ended, which zeroes it and tells the transaction's statements and blobs that
// their cursors and handles are gone. The retaining variants keep the handle, so they skip ended.
// Destruction rolls back whatever is still open before unregistering.
TransactionImpl::TransactionImpl(Database db, TAM access, TIL isolation, TLR lockResolution)
    : db(db), access(access), isolation(isolation), lockResolution(lockResolution)
{
    database()->transactions.push_back(this);
}

TransactionImpl::~TransactionImpl()
{
    rollbackQuietly();
    unregister(database()->transactions, this);
}

void TransactionImpl::Start()
{
    if (handle)
        throwLogic("Transaction::Start: the transaction is already started");
    DatabaseImpl* d = database();
    if (!d->handle)
        throwLogic("Transaction::Start: the database is not connected");
    // At most five bytes are written: version, access, up to two isolation bytes (read committed
    // with its record-version flag), and lock resolution.
    char tpb[8];
    int n = 0;
    tpb[n++] = isc_tpb_version3;
    tpb[n++] = access == amWrite ? isc_tpb_write : isc_tpb_read;
    switch (isolation) {
    case ilConcurrency: tpb[n++] = isc_tpb_concurrency; break;
    case ilConsistency: tpb[n++] = isc_tpb_consistency; break;
    case ilReadCommitted:
        tpb[n++] = isc_tpb_read_committed;
        tpb[n++] = isc_tpb_rec_version;
        break;
    case ilReadDirty:
        tpb[n++] = isc_tpb_read_committed;
        tpb[n++] = isc_tpb_no_rec_version;
        break;
    }
    tpb[n++] = lockResolution == lrWait ? isc_tpb_wait : isc_tpb_nowait;
    isc_start_transaction(status, &handle, 1, &d->handle, n, tpb);
    if (failed(status)) {
        // Resetting the handle after a failed start lets a later Start run instead of being
        // refused as already started.
        handle = 0;
        throwSql("Transaction::Start: cannot start a transaction", status);
    }
}

void TransactionImpl::ended()
{
    handle = 0;
    for (StatementImpl* s : statements)
        s->cursorLost();
    // The loop runs over a copy, so it stays valid even if handleLost changes the blobs list.
    for (BlobImpl* b : std::vector<BlobImpl*>(blobs))
        b->handleLost();
}

void TransactionImpl::Commit()
{
    if (!handle)
        throwLogic("Transaction::Commit: the transaction is not started");
    isc_commit_transaction(status, &handle);
    if (failed(status))
        throwSql("Transaction::Commit: cannot commit", status);
    ended();
}

void TransactionImpl::Rollback()
{
    if (!handle)
        throwLogic("Transaction::Rollback: the transaction is not started");
    isc_rollback_transaction(status, &handle);
    if (failed(status))
        throwSql("Transaction::Rollback: cannot roll back", status);
    ended();
}

void TransactionImpl::CommitRetain()
{
    if (!handle)
        throwLogic("Transaction::CommitRetain: the transaction is not started");
    // The handle stays valid afterwards, so ended is not called and open cursors and blobs remain
    // usable.
    isc_commit_retaining(status, &handle);
    if (failed(status))
        throwSql("Transaction::CommitRetain: cannot commit", status);
}

void TransactionImpl::RollbackRetain()
{
    if (!handle)
        throwLogic("Transaction::RollbackRetain: the transaction is not started");
    isc_rollback_retaining(status, &handle);
    if (failed(status))
        throwSql("Transaction::RollbackRetain: cannot roll back", status);
}

void TransactionImpl::rollbackQuietly()
{
    // If the transaction was never started or has already ended, there is nothing to roll back, so
    // the destructor can also run after Commit.
    if (!handle)
        return;
    isc_rollback_transaction(status, &handle);
    // Even when the engine refuses (a lost connection), the handle is of no
    // further use to us.
    ended();
}

} // namespace detail
} // namespace IBPP
