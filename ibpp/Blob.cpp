// Blobs: written in segments, read back whole or in pieces.
#include "ibpp/KitInternal.h"

#include <algorithm>

namespace IBPP {
namespace detail {

namespace {
// This is the largest piece handed to isc_put_segment at once. It fits the unsigned short length
// that call takes, and Load reads in buffers of the same size.
constexpr int segmentSize = 32768;
}

BlobImpl::BlobImpl(Database db, Transaction tr) : db(db), tr(tr)
{
    // Registering lets the database and the transaction reach this blob when their handles go
    // away; the destructor undoes both registrations.
    database()->blobs.push_back(this);
    static_cast<TransactionImpl*>(tr.intf())->blobs.push_back(this);
}

BlobImpl::~BlobImpl()
{
    if (handle) {
        // A blob still being written is discarded rather than committed, and one being read is
        // closed. The status is not checked here.
        if (mode == Mode::Writing)
            isc_cancel_blob(status, &handle);
        else
            isc_close_blob(status, &handle);
    }
    endOwnTransaction();
    unregister(static_cast<TransactionImpl*>(tr.intf())->blobs, this);
    unregister(database()->blobs, this);
}

void BlobImpl::endOwnTransaction()
{
    if (ownTransaction) {
        // Uses a local status vector, so the member vector that callers pass to throwSql right
        // afterwards is not overwritten.
        ISC_STATUS_ARRAY s;
        isc_commit_transaction(s, &ownTransaction);
        // The transaction only read data, so a failed commit is followed by a rollback to free it.
        // The handle is zeroed either way.
        if (failed(s))
            isc_rollback_transaction(s, &ownTransaction);
        ownTransaction = 0;
    }
}

void BlobImpl::handleLost()
{
    // The engine has already released the handle with the transaction; a
    // blob still being written is lost with it.
    if (mode == Mode::Writing)
        hasId = false;
    handle = 0;
    mode = Mode::Closed;
    endOwnTransaction();
}

void BlobImpl::Create()
{
    if (mode != Mode::Closed)
        throwLogic("Blob::Create: the blob is open");
    DatabaseImpl* d = database();
    TransactionImpl* t = static_cast<TransactionImpl*>(tr.intf());
    if (!d->handle)
        throwLogic("Blob::Create: the database is not connected");
    if (!t->handle)
        throwLogic("Blob::Create: the transaction is not started");
    // On success the engine fills handle and id.
    isc_create_blob2(status, &d->handle, &t->handle, &handle, &id, 0, nullptr);
    if (failed(status)) {
        handle = 0;
        throwSql("Blob::Create: cannot create a blob", status);
    }
    hasId = true;
    mode = Mode::Writing;
}

void BlobImpl::Open()
{
    if (mode != Mode::Closed)
        throwLogic("Blob::Open: the blob is already open");
    if (!hasId)
        throwLogic("Blob::Open: the blob has no id (nothing fetched or created)");
    DatabaseImpl* d = database();
    if (!d->handle)
        throwLogic("Blob::Open: the database is not connected");
    TransactionImpl* t = static_cast<TransactionImpl*>(tr.intf());
    isc_tr_handle* through = &t->handle;
    if (!t->handle) {
        // The fetching transaction has ended: read through a short
        // read-only one of our own on the same connection.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        // Read-only, read committed with record versions and no waiting, so this read neither
        // locks nor waits on writers.
        isc_start_transaction(status, &ownTransaction, 1, &d->handle,
                              static_cast<short>(sizeof tpb), tpb);
        if (failed(status)) {
            ownTransaction = 0;
            throwSql("Blob::Open: cannot start a transaction to read the blob", status);
        }
        through = &ownTransaction;
    }
    isc_open_blob2(status, &d->handle, through, &handle, &id, 0, nullptr);
    if (failed(status)) {
        handle = 0;
        // A failed open must not leave the private transaction running.
        endOwnTransaction();
        throwSql("Blob::Open: cannot open the blob", status);
    }
    mode = Mode::Reading;
}

void BlobImpl::Close()
{
    if (mode == Mode::Closed)
        return;
    isc_close_blob(status, &handle);
    const bool wasWriting = mode == Mode::Writing;
    // Closed is set before the status is checked, so a failed close is not retried by a later
    // Close or by the destructor.
    mode = Mode::Closed;
    if (failed(status)) {
        handle = 0;
        // A blob whose write failed to close cannot be referenced, so its id is dropped.
        if (wasWriting)
            hasId = false;
        endOwnTransaction();
        throwSql("Blob::Close: cannot close the blob", status);
    }
    handle = 0;
    endOwnTransaction();
}

void BlobImpl::Cancel()
{
    // Only a blob being written can be discarded. A blob being read, or one already closed, goes
    // through Close, which returns at once when the blob is closed.
    if (mode == Mode::Writing) {
        isc_cancel_blob(status, &handle);
        handle = 0;
        mode = Mode::Closed;
        hasId = false;
        return;
    }
    Close();
}

int BlobImpl::Read(void* buffer, int size)
{
    if (mode != Mode::Reading)
        throwLogic("Blob::Read: the blob is not open for reading");
    if (size <= 0)
        throwLogic("Blob::Read: the buffer size must be positive");
    char* to = static_cast<char*>(buffer);
    int total = 0;
    while (total < size) {
        unsigned short got = 0;
        // Each call asks for at most 65535 bytes, the limit of the unsigned short length. For
        // example, a size of 100000 asks for 65535 and then 34465.
        const unsigned short want =
            static_cast<unsigned short>(std::min(size - total, 65535));
        const ISC_STATUS rc = isc_get_segment(status, &handle, &got, want, to + total);
        if (rc == isc_segstr_eof)
            break;
        // isc_segment reports that the buffer ended inside a segment. The bytes received still
        // count, and the next call continues that segment.
        if (rc != 0 && rc != isc_segment)
            throwSql("Blob::Read: cannot read the blob", status);
        total += got;
    }
    // The total is less than size only at the end of the blob. It is 0 once nothing is left, which
    // is what ends Load's loop.
    return total;
}

void BlobImpl::Write(const void* buffer, int size)
{
    if (mode != Mode::Writing)
        throwLogic("Blob::Write: the blob is not open for writing");
    if (size < 0)
        throwLogic("Blob::Write: the size must not be negative");
    const char* from = static_cast<const char*>(buffer);
    while (size > 0) {
        // For example, 70000 bytes go out as 32768, 32768 and 4464; a size of 0 writes nothing.
        const int piece = std::min(size, segmentSize);
        isc_put_segment(status, &handle, static_cast<unsigned short>(piece), from);
        if (failed(status))
            throwSql("Blob::Write: cannot write the blob", status);
        from += piece;
        size -= piece;
    }
}

void BlobImpl::Save(const std::string& data)
{
    if (mode != Mode::Closed)
        throwLogic("Blob::Save: the blob is open");
    Create();
    try {
        Write(data.data(), static_cast<int>(data.size()));
    } catch (...) {
        // Discards the partial blob so that no half-written id remains.
        Cancel();
        throw;
    }
    Close();
}

void BlobImpl::Load(std::string& data)
{
    if (mode != Mode::Closed)
        throwLogic("Blob::Load: the blob is open");
    Open();
    // The content is filled separately and swapped in at the end, so data is left untouched when
    // reading fails.
    std::string content;
    try {
        char piece[segmentSize];
        int got;
        while ((got = Read(piece, sizeof piece)) > 0)
            content.append(piece, static_cast<size_t>(got));
    } catch (...) {
        Close();
        throw;
    }
    Close();
    data.swap(content);
}

ISC_QUAD BlobImpl::idForParameter()
{
    // Closing completes the blob's content before its id is handed to a statement. A failed close
    // throws from Close itself.
    if (mode == Mode::Writing)
        Close();
    if (!hasId)
        throwLogic("Statement::Set: the blob was neither created nor fetched");
    return id;
}

void BlobImpl::setId(const ISC_QUAD& fetched)
{
    // A blob being written is discarded because its id is replaced; a blob being read is closed.
    if (mode == Mode::Writing)
        Cancel();
    else
        Close();
    id = fetched;
    hasId = true;
}

} // namespace detail
} // namespace IBPP
