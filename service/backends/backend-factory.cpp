/*
 * Looks a backend name up in the table of the process that asks and returns a new object, owned by
 * the caller since it has no parent. Names match exactly, case included, and "wintun" is the one
 * name both tables hold.
 */
#include "service/backends/backend-factory.h"

#include "service/backends/ipsec-backend.h"
#include "service/backends/openvpn-backend.h"
#include "service/backends/tunnel-service-backend.h"
#include "service/backends/xray-backend.h"
#include "service/core/stub-backend.h"
#include "service/wg/awg-backend.h"
#include "service/wg/wintun-backend.h"

namespace OrvoService {

namespace {

VpnBackend* mainServiceBackend(const QString& name)
{
    if (name == QLatin1String("tunnel")) return new TunnelServiceBackend;
    if (name == QLatin1String("stub")) return new StubBackend;
    if (name == QLatin1String("wintun")) return new WintunBackend;
    return nullptr;
}

VpnBackend* daemonBackend(const QString& name)
{
    if (name == QLatin1String("awg")) return new AwgBackend;
    if (name == QLatin1String("wintun")) return new WintunBackend;
    if (name == QLatin1String("ipsec")) return new IpsecBackend;
    if (name == QLatin1String("openvpn")) return new OpenVpnBackend;
    if (name == QLatin1String("xray")) return new XrayBackend;
    // A new daemon backend needs a line above; an unknown name, or "tunnel", gives null, which the
    // caller must check.
    return nullptr;
}

} // namespace

VpnBackend* makeBackend(const QString& name, BackendHost host)
{
    return host == BackendHost::MainService ? mainServiceBackend(name) : daemonBackend(name);
}

} // namespace OrvoService
