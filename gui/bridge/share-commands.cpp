/*
 * Turns a front end's protocol and format index into calls on the window's share session, and
 * reads the outcome back from that session. A share or prepare call first stores the selection
 * through a port, then starts the session's work; the readers afterwards look at whatever content
 * the session holds at that moment. Most ports may be unset, in which case the reader gives an
 * empty value or the step is skipped.
 */
#include "gui/bridge/share-commands.h"

#include "gui/profiles/protocol-catalogue.h"
#include "gui/provisioning/qr-code.h"
#include "gui/provisioning/share-content.h"
#include "gui/provisioning/share-file.h"
#include "gui/provisioning/share-session.h"
#include "gui/shell/log-export.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

// Lives as long as the program, so content() can return a reference even when there is no session.
const ShareContent kNoContent;

} // namespace

ShareCommands::ShareCommands(Ports ports) : ports(std::move(ports)) {}

// Indexes other than 0 are not told apart: 1 and 3 give the same native format for a protocol.
int ShareCommands::shareFormatFor(const QString& protocol, int formatIdx)
{
    return formatIdx == 0 ? int(AppShareFormat) : nativeShareFormat(protocol);
}

QVariantList ShareCommands::shareProtos() const
{
    QVariantList protos;
    for (const QString& id : shareableProtocols(ports.currentProfile()))
        protos.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("name"), protoTitle(id)}});
    return protos;
}

void ShareCommands::setName(const QString& name)
{
    if (ports.setTypedName) ports.setTypedName(name);
}

// Returns the mapped format so that the window's selection and the share started next use the same
// value.
int ShareCommands::select(const QString& protocol, int formatIdx)
{
    const int format = shareFormatFor(protocol, formatIdx);
    if (ports.select) ports.select(protocol, format);
    return format;
}

void ShareCommands::run(const QString& protocol, int formatIdx, bool fullAccess)
{
    const int format = select(protocol, formatIdx);
    // Without the Share page there is no typed name, and the session receives an empty one.
    const QString typed = ports.typedName ? ports.typedName() : QString();
    ports.session()->runShare(format, fullAccess, typed, protocol);
}

void ShareCommands::copyRun(const QString& protocol, int formatIdx)
{
    ports.session()->shareCopy(select(protocol, formatIdx), protocol, QStringLiteral("client"));
}

void ShareCommands::prepare(const QString& protocol, int formatIdx)
{
    ports.session()->prepareShare(select(protocol, formatIdx), protocol);
}

// The reference points into the session, so use it at once and do not keep it across a call that
// prepares another share.
const ShareContent& ShareCommands::content() const
{
    ShareSession* session = ports.session ? ports.session() : nullptr;
    return session ? session->content() : kNoContent;
}

QString ShareCommands::configText() const
{
    return content().configText;
}

QString ShareCommands::nativeString() const
{
    return content().nativeString;
}

QString ShareCommands::note() const
{
    // The port has priority even when it returns an empty note; the session's note is used only if
    // the port is unset.
    if (ports.resultNote) return ports.resultNote();
    ShareSession* session = ports.session ? ports.session() : nullptr;
    return session ? session->note() : QString();
}

QString ShareCommands::header() const
{
    return content().header;
}

QString ShareCommands::contentHeader() const
{
    return content().contentHeader;
}

int ShareCommands::qrCount() const
{
    return int(content().qrParts.size());
}

QString ShareCommands::status() const
{
    return ports.statusText ? ports.statusText() : QString();
}

QString ShareCommands::qrFolder() const
{
    if (!ports.qrFolder.isEmpty()) return ports.qrFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ShareCommands::qrPath(int index)
{
    const ShareContent& shared = content();
    // With three parts the valid indexes are 0 to 2. The full-access test comes before any
    // drawing, so no picture of such a share is even built.
    if (index < 0 || index >= shared.qrParts.size() || shared.fullAccess) return {};
    const QImage image = renderQrImage(shared.qrParts.at(index), kQrPictureSize);
    if (image.isNull()) return {};
    // The PNG is encoded in memory first, so a failed encoding ends here without touching the
    // disk.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    const QString folder = qrFolder();
    // The name depends on the index alone: part 0 of a later share has the same path, so a front
    // end that caches pictures by path has to reload.
    const QString path = folder + QStringLiteral("/share-qr-%1.png").arg(index);
    if (!QDir().mkpath(folder) || !writePrivateFile(path, png)) return {};
    return path;
}

void ShareCommands::copy(bool native)
{
    // An empty text returns before the clipboard is touched, so what the user copied earlier
    // survives.
    const QString text = native ? nativeString() : configText();
    if (text.isEmpty()) return;
    QGuiApplication::clipboard()->setText(text);
    if (ports.toast) ports.toast(copiedToastText(), kCopiedToastMs, false, true);
}

void ShareCommands::saveFile()
{
    // A copy, not a reference: the title, the proposed path and the written data stay those of one
    // share even if the session's content changes while the picker is open.
    const ShareContent shared = content();
    if (shared.isEmpty()) return;
    const QString proposed = proposedSharePath(shared);
    const QString filter = shareSaveFilter(shared);
    const QString path =
        ports.pickSaveFile ? ports.pickSaveFile(shared.saveTitle, proposed, filter) : QString();
    if (path.isEmpty()) return;
    QString error;
    // Success is silent; the toast appears only when the write fails and the port is set.
    if (!writeShareFile(path, shared, &error) && ports.toast)
        ports.toast(shareSaveFailedText(error), kSaveFailedToastMs, true, false);
}
