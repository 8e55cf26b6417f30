// The service manager, used for the server's version text.
#include "ibpp/KitInternal.h"

#include <cstring>

namespace IBPP {
namespace detail {

namespace {
class ServiceImpl : public IService
{
public:
    ServiceImpl(const std::string& server, const std::string& user, const std::string& password)
        : server(server), user(user), password(password)
    {
    }

    // Detaching ignores its status, since a destructor must not throw; the password copy is then
    // overwritten with zeros.
    ~ServiceImpl() override
    {
        if (handle) {
            ISC_STATUS_ARRAY status;
            isc_service_detach(status, &handle);
        }
        if (!password.empty())
            explicit_bzero(&password[0], password.size());
    }

    // Does nothing when already attached. An empty server names the local service manager,
    // otherwise "host:service_mgr". The parameter block holds the version bytes, then the user and
    // password clusters, leaving out empty ones.
    void Connect() override
    {
        if (handle)
            return;
        const std::string name = server.empty() ? "service_mgr" : server + ":service_mgr";
        std::string spb;
        spb += static_cast<char>(isc_spb_version);
        spb += static_cast<char>(isc_spb_current_version);
        add(spb, isc_spb_user_name, user);
        add(spb, isc_spb_password, password);
        ISC_STATUS_ARRAY status;
        isc_service_attach(status, static_cast<unsigned short>(name.size()), name.c_str(),
                           &handle, static_cast<unsigned short>(spb.size()), spb.data());
        // The block contains the password, so it is zeroed right after the attach and before any
        // error is thrown.
        explicit_bzero(&spb[0], spb.size());
        if (failed(status)) {
            // A failed attach leaves handle 0, so Connected reports false and Connect can be tried
            // again.
            handle = 0;
            throwSql("Service::Connect: cannot reach the service manager " + name, status);
        }
    }

    bool Connected() override { return handle != 0; }

    void Disconnect() override
    {
        if (!handle)
            return;
        ISC_STATUS_ARRAY status;
        isc_service_detach(status, &handle);
        // The handle is cleared even when detaching fails, so a later Connect attaches anew.
        handle = 0;
        if (failed(status))
            throwSql("Service::Disconnect: cannot detach from the service manager", status);
    }

    void GetVersion(std::string& version) override
    {
        // Every query needs a prior successful Connect.
        if (!handle)
            throwLogic("Service::GetVersion: the service is not connected");
        const char items[] = {isc_info_svc_server_version};
        char answer[1024];
        ISC_STATUS_ARRAY status;
        isc_service_query(status, &handle, nullptr, 0, nullptr, sizeof items, items,
                          sizeof answer, answer);
        if (failed(status))
            throwSql("Service::GetVersion: cannot query the server version", status);
        // The answer is the item code, a 2-byte length read by isc_vax_integer, then the text. The
        // bound keeps the copy inside the 1024-byte buffer, so it is at most 1021 bytes.
        if (answer[0] != isc_info_svc_server_version)
            throwLogic("Service::GetVersion: the server gave no version");
        const int length = static_cast<int>(isc_vax_integer(answer + 1, 2));
        if (length < 0 || length > static_cast<int>(sizeof answer) - 3)
            throwLogic("Service::GetVersion: the server's answer is malformed");
        version.assign(answer + 3, static_cast<size_t>(length));
    }

private:
    // A cluster is its code, one length byte and the value, so a value over 255 bytes cannot be
    // encoded. User "SYSDBA" adds the code, then 6, then the six letters.
    static void add(std::string& spb, char code, const std::string& value)
    {
        if (value.empty())
            return;
        if (value.size() > 255)
            throwLogic("Service::Connect: a connection parameter is too long");
        spb += code;
        spb += static_cast<char>(value.size());
        spb += value;
    }

    std::string server, user, password;
    isc_svc_handle handle = 0;
};
} // namespace

} // namespace detail

Service ServiceFactory(const std::string& server, const std::string& user,
                       const std::string& password)
{
    // Only builds the object; nothing is attached until Connect.
    return Service(new detail::ServiceImpl(server, user, password));
}

} // namespace IBPP
