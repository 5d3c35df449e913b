// rtnetlink(7) (IFLA_IFALIAS) and proc(5) (/proc/<pid>/fdinfo of a TUN descriptor: "iff:").
#include "platform/ipsec-miniport.h"

#include "platform/error-codes.h"
#include "platform/netlink-socket.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <libmnl/libmnl.h>
#include <linux/if.h>
#include <linux/rtnetlink.h>

namespace OrvoPlatform {

namespace {

// Fills a map from interface index to alias with a link dump of its own. A link without an
// IFLA_IFALIAS attribute gets no entry.
int aliases(QHash<quint32, QString>* out)
{
    char buf[NetlinkSocket::kRequestSize];
    NetlinkSocket s;
    return s.query(linkRequest(buf, RTM_GETLINK, NLM_F_DUMP, 0), [&](const nlmsghdr* nlh) {
        if (nlh->nlmsg_type != RTM_NEWLINK) return;
        const auto* ifi = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(nlh));
        // The attributes start behind the fixed ifinfomsg header, hence its size as the offset.
        forEachAttribute(nlh, sizeof(*ifi), [&](const nlattr* a) {
            if (mnl_attr_get_type(a) == IFLA_IFALIAS)
                out->insert(quint32(ifi->ifi_index), QString::fromUtf8(mnl_attr_get_str(a)));
        });
    });
}

} // namespace

Result IpsecMiniport::list(QList<AdapterEntry>* out)
{
    // Cleared first, and filled only after both queries succeeded, so a failure leaves the list
    // empty, never half full.
    out->clear();
    QList<LinkInfo> links;
    QHash<quint32, QString> alias;
    if (const int rc = NetlinkLinks::list(&links)) return rc;
    if (const int rc = aliases(&alias)) return rc;
    for (const LinkInfo& l : links) {
        AdapterEntry e;
        e.index = l.index;
        e.luid = l.luid;
        e.friendlyName = l.name;
        // The two dumps are taken one after the other; a link that has no alias, or that the
        // second dump lacks, gets an empty description.
        e.description = alias.value(l.index);
        e.type = l.type;
        e.operStatus = l.operStatus;
        out->append(e);
    }
    return OrvoError::Success;
}

quint32 IpsecMiniport::tunOfProcess(qint64 pid)
{
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // QDir::System is needed because the entry sought leads to a device file, which QDir otherwise
    // leaves out.
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) != QLatin1String("/dev/net/tun")) continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            // A line "iff:", tab, "tun0" becomes "tun0": mid(4) drops the key and trimmed() the
            // tab.
            if (!line.startsWith("iff:")) continue;
            LinkInfo link;
            if (NetlinkLinks::findByName(QString::fromUtf8(line.mid(4).trimmed()), &link) == 0)
                return link.index;
        }
    }
    return 0;
}

Result IpsecMiniport::setDescription(quint32 index, const QString& text)
{
    char buf[NetlinkSocket::kRequestSize];
    nlmsghdr* nlh = linkRequest(buf, RTM_NEWLINK, 0, index);
    // The limit counts UTF-8 bytes, so the cut follows the conversion: IFALIASZ is 256, which
    // leaves 255 bytes.
    const QByteArray alias = text.toUtf8().left(IFALIASZ - 1);
    mnl_attr_put(nlh, IFLA_IFALIAS, size_t(alias.size()), alias.constData());
    NetlinkSocket s;
    return s.acknowledge(nlh);
}

} // namespace OrvoPlatform
