/*
 * Replaces a file by way of a temporary file made by mkstemp in the same folder, named with a
 * leading dot and the target's name. The steps run in order: write all bytes, fsync, close, run
 * the optional hook, then rename over the target. After that the folder is synced so the rename
 * itself reaches the disk. Any failed step unlinks the temporary file and reports the strerror
 * text of the first error.
 */
#include "core/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/intl.h>

namespace {

wxString systemError(int err)
{
    // strerror returns text in the C locale's encoding, so it is converted with wxConvLocal.
    return wxString(std::strerror(err), wxConvLocal);
}

bool fail(wxString* error, const wxString& text)
{
    if (error)
        *error = text;
    return false;
}

mode_t currentUmask()
{
    // umask can be read only by setting it, so it is set to 0 and restored at once. For example, a
    // mask of 022 makes the mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// write may write fewer bytes than asked, so the loop advances until every byte is written. A call
// interrupted by a signal is retried.
bool writeAll(int fd, const std::string& bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Errors are ignored: by the time this runs, the target already holds the new content.
void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

bool writeFileAtomically(const wxString& path, const std::string& bytes, wxString* error,
                         const std::function<bool()>& beforeRename)
{
    wxFileName name(path);
    std::string target(path.fn_str());
    // A bare file name has no folder part, so the temporary file goes in ".".
    std::string folder(name.GetPath().empty() ? std::string(".") : std::string(name.GetPath().fn_str()));
    std::string pattern = folder + "/." + std::string(name.GetFullName().fn_str()) + ".XXXXXX";

    // The new file gets the old one's permissions, or those a new file gets.
    mode_t mode = 0666 & ~currentUmask();
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            return fail(error, wxString::Format(_("Cannot write %s: %s"), path, systemError(EISDIR)));
        // 07777 also keeps the setuid, setgid and sticky bits of the old file.
        mode = old.st_mode & 07777;
    }

    std::string temp = pattern;
    int fd = ::mkstemp(&temp[0]);
    if (fd < 0)
        return fail(error, wxString::Format(_("Cannot write %s: %s"), path, systemError(errno)));

    // mkstemp creates the file with mode 0600, so fchmod must set the intended mode.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is saved before close can overwrite it.
    int err = errno;
    // A close error is recorded only when every earlier step succeeded, so the first error is the
    // one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && beforeRename && !beforeRename()) {
        ok = false;
        // A refusal from the hook is reported as ECANCELED.
        err = ECANCELED;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(error, wxString::Format(_("Cannot write %s: %s"), path, systemError(err)));
    }
    syncFolder(folder);
    return true;
}
