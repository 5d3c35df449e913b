#include "tests/support/leak-counters.h"

#include <QRegularExpression>
#include <QStringList>

namespace OrvoTest {

bool LeakCounters::install(const NetLab& lab, const QString& tunnelPorts, const QString& tunnelName,
                           QString* why)
{
    const QString from = QStringLiteral("iifname lab1 ip saddr %1 ").arg(NetLab::kLocal4);
    const QStringList rules = {
        "add table inet leak",
        "add chain inet leak in { type filter hook input priority 0 ; }",
        from + QStringLiteral("udp dport %1 counter comment %2").arg(tunnelPorts, tunnelName),
        from + QStringLiteral("udp dport != %1 counter comment \"udp\"").arg(tunnelPorts),
        from + "ip protocol != udp counter comment other",
        QStringLiteral("iifname lab1 ip6 saddr %1 meta l4proto { tcp, udp } counter comment v6")
            .arg(NetLab::kLocal6),
    };
    for (const QString& rule : rules) {
        QStringList args = rule.split(' ');
        if (rule.startsWith("iifname")) args = QStringList{"add", "rule", "inet", "leak", "in"} + args;
        if (lab.runInPeer(QStringList{"nft"} + args) != 0) {
            *why = QStringLiteral("nft %1 failed in the peer").arg(rule);
            return false;
        }
    }
    return true;
}

QMap<QString, quint64> LeakCounters::read(const NetLab& lab)
{
    QByteArray out;
    lab.runInPeer({"nft", "list", "chain", "inet", "leak", "in"}, &out);
    QMap<QString, quint64> counters;
    static const QRegularExpression re(R"re(counter packets (\d+) bytes \d+ comment "?(\w+)"?)re");
    for (auto it = re.globalMatch(QString::fromLatin1(out)); it.hasNext();) {
        const auto m = it.next();
        counters.insert(m.captured(2), m.captured(1).toULongLong());
    }
    return counters;
}

void LeakCounters::sendOutsideTheTunnel()
{
    NetLab::ping(NetLab::kPeer4, {"-I", NetLab::kLocalLink});
    NetLab::run({"bash", "-c", QStringLiteral("echo x > /dev/udp/%1/9").arg(NetLab::kPeer4)});
    NetLab::run({"bash", "-c", QStringLiteral("timeout 1 bash -c '</dev/tcp/%1/80'").arg(NetLab::kPeer4)});
    NetLab::run({"bash", "-c", QStringLiteral("echo x > /dev/udp/%1/9").arg(NetLab::kPeer6)});
}

} // namespace OrvoTest
