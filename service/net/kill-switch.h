// Keeps traffic from leaving outside the tunnel: one dynamic filter session
// with its own sublayer, filled in one transaction with permit filters
// (loopback, tunnel, DHCP, the server endpoint, IPsec, exceptions, ICMPv6)
// and block-all filters. Closing the session removes everything, also when
// the process ends.
#pragma once

#include "platform/filter-engine.h"

#include <QHostAddress>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class KillSwitch
{
public:
    // Everything the filter table depends on.
    struct FilterInput
    {
        qint32 keyBase = 0;
        quint64 tunnelLuid = 0;
        QHostAddress server;
        quint16 serverPort = 0;
        QStringList dnsExceptions;
        QStringList siteExceptions;
        bool siteIncludeMode = false;
        bool allowIpsec = false;
    };

    // One planned filter with its fixed id.
    struct PlannedFilter
    {
        quint32 id = 0;
        OrvoPlatform::FilterSpec spec;
    };

    static constexpr qint32 kCrashKeyBase = 0x50000;
    static constexpr quint8 kPermitWeight = 15;
    static constexpr quint8 kBlockWeight = 1;
    static constexpr quint16 kSublayerWeight = 0x7000;
    // First ids of the four outbound DNS blocks of each family.
    static constexpr quint32 kDnsBlockV4 = 37;
    static constexpr quint32 kDnsBlockV6 = 41;

    KillSwitch() = default;
    KillSwitch(KillSwitch&&) = default;
    KillSwitch& operator=(KillSwitch&&) = default;

    // Installs the filter set; true when engaged, also when it already was
    // (the arguments are then ignored). On failure nothing is left in the
    // engine and `error` (when given) names the failing step.
    bool engage(quint64 tunnelLuid, const QHostAddress& server, quint16 serverPort,
                const QStringList& dnsExceptions, QString* error = nullptr,
                const QStringList& siteExceptions = {}, bool siteIncludeMode = false,
                bool allowIpsec = false);
    // Gives an engaged switch the filter set for another tunnel interface and
    // mode, every other input kept, in one transaction: the old set holds
    // until the new one is complete. True at once when nothing changes; false
    // (the switch as it was) on failure or when not engaged.
    bool change(quint64 tunnelLuid, bool siteIncludeMode, QString* error = nullptr);
    // Removes everything by closing the session; no-op when not engaged.
    void disengage();
    bool isEngaged() const { return engineHandle != nullptr; }
    // What the engaged filter set was planned from.
    const FilterInput& engagedInput() const { return engaged; }

    // Adds one filter in the open transaction; counts it on success.
    bool addFilter(const OrvoPlatform::FilterSpec& filter, QString* error = nullptr);

    // The filters `engage` adds, in order. Pure: no engine involved.
    static QList<PlannedFilter> planFilters(const FilterInput& input);
    // {6F3A0100-8C2D-4E9B-A7F1-5D3E9C4208B6} with `offset` added to Data1.
    static QUuid objectKey(quint32 offset);
    // inet_pton for IPv4, then IPv6: no blanks, no short IPv4 forms, no scope.
    static bool parseHostAddress(const QString& text, QHostAddress* address);

    qint32 keyBase = 0;
    QStringList dnsExceptions;
    std::function<void(const QString&)> log;
    // The engine a new session runs on; tests put a recording engine here.
    std::function<std::unique_ptr<OrvoPlatform::FilterEngine>()> engineFactory = [] {
        return OrvoPlatform::FilterEngine::create();
    };

private:
    bool openSession(QString* error);
    bool fillSession(const FilterInput& input, QString* error);
    bool swapFilters(const FilterInput& next, QString* error);
    void failSession();
    void logLine(const QString& line) const;
    QString engagedLine() const;

    std::unique_ptr<OrvoPlatform::FilterEngine> engineHandle;
    FilterInput engaged; // what the committed filter set was planned from
    QUuid sublayerKey;
    quint64 tunnelLuid = 0;
    quint64 tunnelLuidCondition = 0;
    bool serverIsV6 = false;
    quint32 serverV4 = 0;
    std::array<quint8, 16> serverV6{};
    quint16 serverPort = 0;
    quint32 filterCount = 0;
};
