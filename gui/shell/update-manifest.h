// The update manifest and what follows from it: the fields this build reads
// (the top level's "version" and "notes"; "url" and "sha256" from the "linux"
// object when there is one, else from the top level), the version comparison,
// the https rule and the texts of the offer sheet.
#pragma once

#include "gui/base/app-version.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

// Asked once when the built-in primary endpoint fails (another host, same path).
inline constexpr char kFallbackUpdateEndpoint[] = "https://update-mirror.orvo.example/update.json";

struct UpdateManifest
{
    QString version;
    QString notes;
    QString url;
    QString sha256;
};

// A body that is not a JSON object reads as an empty manifest.
UpdateManifest parseUpdateManifest(const QByteArray& body);

// Dot-separated parts compared as decimal numbers, a missing part or one that
// is not a number counting as 0 ("0.9.0-beta" is 0.9.0). Empty texts are
// never newer.
bool isNewerVersion(const QString& offered, const QString& current);

// Only https addresses are ever requested.
bool isHttpsUrl(const QUrl& url);

// The offer sheet: "Update available: <version>", the notes (or a stock line),
// "Download and install" / "Later".
struct UpdateOffer
{
    UpdateManifest manifest;

    QString title() const;
    QString text() const;
    static QString confirmLabel();
    static QString cancelLabel();
};
