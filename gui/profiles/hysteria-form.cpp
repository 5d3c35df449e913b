/*
 * Checks the trimmed form texts and builds an xray-type profile marked as hysteria. Optional
 * fields left blank add no key.
 */
#include "gui/profiles/hysteria-form.h"

#include "gui/profiles/json-helpers.h"

HysteriaFormError hysteriaProfile(const HysteriaForm& form, QJsonObject& profile)
{
    const QString host = form.address.trimmed();
    const QString auth = form.password.trimmed();
    if (host.isEmpty() || auth.isEmpty()) return HysteriaFormError::Missing;
    const QString portText = form.port.trimmed();
    // Starts true because a blank port skips the conversion and takes 443. "44x" fails the
    // conversion, while "0" and "70000" convert but fail the range.
    bool ok = true;
    const int port = portText.isEmpty() ? 443 : portText.toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535) return HysteriaFormError::Port;
    // Built aside and assigned at the end, so a rejected form cannot leave the caller's profile
    // half filled.
    QJsonObject out;
    out.insert(QStringLiteral("protocol"), QStringLiteral("xray"));
    out.insert(QStringLiteral("xrayProtocol"), QStringLiteral("hysteria"));
    out.insert(QStringLiteral("serverIpv4AddrIn"), host);
    out.insert(QStringLiteral("xrayServerPort"), port);
    out.insert(QStringLiteral("xrayPassword"), auth);
    putIfNotEmpty(out, QStringLiteral("xraySni"), form.sni.trimmed());
    putIfNotEmpty(out, QStringLiteral("xrayObfsPassword"), form.obfsPassword.trimmed());
    putIfNotEmpty(out, QStringLiteral("xrayPinnedCert"), form.pinnedCert.trimmed());
    const QString name = form.name.trimmed();
    out.insert(QStringLiteral("serverName"), name.isEmpty() ? host : name);
    out.insert(QStringLiteral("primaryDnsServer"), QStringLiteral("1.1.1.1"));
    profile = out;
    return HysteriaFormError::None;
}
