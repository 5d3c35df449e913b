// The mobile bridge's share commands: the front end picks a protocol and a
// format, starts one of the desktop shares (a separate user or a copy, full
// access, or only the content of the current profile), then reads the result
// the share session prepared, copies it, saves it or has its QR parts drawn
// into picture files. The selection (protocol and format) is the window's,
// the one the desktop Share page's pickers set; this class keeps no state.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <functional>

class ShareSession;
struct ShareContent;

class ShareCommands
{
public:
    static constexpr int kQrPictureSize = 512;
    static constexpr int kCopiedToastMs = 4000;
    static constexpr int kSaveFailedToastMs = 6000;

    struct Ports
    {
        // The window's session, with the current server brought up to date first.
        std::function<ShareSession*()> session;
        // Stores the chosen protocol and format (already mapped).
        std::function<void(const QString& protocol, int format)> select;
        // The current server file's profile.
        std::function<QJsonObject()> currentProfile;
        // The Share page's user name (read and set) and its status line; each
        // unset while the page is not built.
        std::function<QString()> typedName;
        std::function<void(const QString&)> setTypedName;
        std::function<QString()> statusText;
        // The note the result page shows; the session's own note while unset.
        std::function<QString()> resultNote;
        std::function<void(const QString& text, int ms, bool error, bool accent)> toast;
        // (title, proposed path, filter) -> chosen path, empty when cancelled;
        // unset, nothing is saved.
        std::function<QString(const QString&, const QString&, const QString&)> pickSaveFile;
        // Where the QR pictures go; the writable application data folder when empty.
        QString qrFolder;
    };

    explicit ShareCommands(Ports ports);

    // Format 0 stays 0; any other index is the protocol's own format (0 when it has none).
    static int shareFormatFor(const QString& protocol, int formatIdx);

    // {id, name} of each catalogue protocol the current server file holds.
    QVariantList shareProtos() const;
    void setName(const QString& name);

    void run(const QString& protocol, int formatIdx, bool fullAccess);
    void copyRun(const QString& protocol, int formatIdx);
    void prepare(const QString& protocol, int formatIdx);

    // The last prepared output; empty texts and no parts before the first.
    QString configText() const;
    QString nativeString() const;
    QString note() const;
    QString header() const;
    QString contentHeader() const;
    int qrCount() const;
    QString status() const;

    // Part `index` drawn into "share-qr-<index>.png" (owner-only); "" for an
    // index out of range, a part that fits no QR code, a failed write, or a
    // full-access share, whose codes hold the server password and stay off disk.
    QString qrPath(int index);
    // The share text (or the second text): copied and "Copied" shown, unless it is empty.
    void copy(bool native);
    // The save dialog, then the file written owner-only; a failed write says so.
    void saveFile();

private:
    int select(const QString& protocol, int formatIdx);
    const ShareContent& content() const;
    QString qrFolder() const;

    Ports ports;
};
