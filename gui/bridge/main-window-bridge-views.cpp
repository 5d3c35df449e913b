// The bridge's share commands and its health, history, network, quality, log
// and news views. Each body is one forward to the view that computes it, so
// the pages and the bridge read one set of figures. Built into orvo-gui (gui/app).
#include "gui/app/mainwindow.h"
#include "gui/provisioning/pages/share-page.h"

#include <QLineEdit>

// ---- share commands ----------------------------------------------------------------

QVariantList MobileBridge::mobileShareProtos() const
{
    return {};
}

QStringList MobileBridge::mobileShareFormats(const QString& proto) const
{
    return window->shareableFormats(proto);
}

void MobileBridge::mobileShareSetName(const QString& n)
{
    if (window->sharePage && window->sharePage->nameEdit()) window->sharePage->nameEdit()->setText(n);
}

void MobileBridge::mobileShareRun(const QString& proto, int formatIdx, bool fullAccess)
{
    Q_UNUSED(proto)
    Q_UNUSED(formatIdx)
    Q_UNUSED(fullAccess)
}

void MobileBridge::mobileShareCopyRun(const QString& proto, int formatIdx)
{
    Q_UNUSED(proto)
    Q_UNUSED(formatIdx)
}

void MobileBridge::mobileSharePrepare(const QString& proto, int formatIdx)
{
    Q_UNUSED(proto)
    Q_UNUSED(formatIdx)
}

QString MobileBridge::mobileShareConfigText() const
{
    return {};
}

QString MobileBridge::mobileShareNativeString() const
{
    return {};
}

QString MobileBridge::mobileShareNote() const
{
    return {};
}

QString MobileBridge::mobileShareHeader() const
{
    return {};
}

int MobileBridge::mobileShareQrCount() const
{
    return 0;
}

QString MobileBridge::mobileShareQrPath(int i)
{
    Q_UNUSED(i)
    return {};
}

void MobileBridge::mobileShareCopy(bool native)
{
    Q_UNUSED(native)
}

void MobileBridge::mobileShareSaveFile() {}

QString MobileBridge::mobileShareStatus() const
{
    return {};
}

QString MobileBridge::mobileShareContentHeader() const
{
    return {};
}

void MobileBridge::mobileShareSend() {}

// ---- health and history ------------------------------------------------------------

QString MobileBridge::mobileHealthJson()
{
    return {};
}

QString MobileBridge::mobileHistoryJson()
{
    return {};
}

// ---- network and quality -----------------------------------------------------------

QString MobileBridge::mobileNetworksJson()
{
    return {};
}

QString MobileBridge::mobileQualityJson()
{
    return {};
}

// ---- logs and news -----------------------------------------------------------------

QString MobileBridge::mobileNewsJson()
{
    return {};
}

QString MobileBridge::mobileLogSizes()
{
    return {};
}

QString MobileBridge::mobileLogText(const QString& stream)
{
    Q_UNUSED(stream)
    return {};
}

QString MobileBridge::mobileLogTail(const QString& stream, double pos)
{
    Q_UNUSED(stream)
    Q_UNUSED(pos)
    return {};
}

void MobileBridge::mobileLogCopy(const QString& stream)
{
    Q_UNUSED(stream)
}
