// The About page's texts and version marks, the website answers of the page
// and of the add-connection page, and the icon set's licence notice.
#pragma once

#include "gui/base/app-version.h"

#include <QString>

class AboutTexts
{
public:
    static constexpr char kBuildDate[] = " (Nov 21 2026)";
    static constexpr char kBuildTag[] = "0.7 (portable)";
    static constexpr int kToastMs = 4000;
    static constexpr int kConfigWebsiteToastMs = 2500;

    // What the version row shows and its copy button copies: no translation.
    static QString versionText();

    static QString title();
    static QString heading();
    static QString appeal();
    static QString contacts();
    static QString website();
    static QString visitWebsite();
    static QString checkForUpdates();
    static QString privacyPolicy();
    // The website row and "Privacy Policy".
    static QString websiteSoon();
    // The add-connection page's website button.
    static QString websiteSoonOpens();
    static QString copied();
    static QString buildTagCopied();

    // The notice of the icon set, and the licence file it names.
    static QString iconLicenceLine();
    static QString iconLicencePath(const QString& appDir);
};
