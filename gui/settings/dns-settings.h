// The two DNS servers that replace the profile's own on the next connection
// while "Use ORVO DNS" is on ("dnsPrimary", "dnsSecondary"). Stored trimmed and
// otherwise as typed; the merge skips an empty one.
#pragma once

#include <QString>

class DnsSettings
{
public:
    static constexpr int kToastMs = 4000;
    static constexpr char kDefaultPrimary[] = "1.1.1.1";
    static constexpr char kDefaultSecondary[] = "1.0.0.1";

    struct Fields
    {
        QString primary;
        QString secondary;
    };
    // What the fields show when the page is built: the stored texts, the
    // defaults for keys never written.
    static Fields initialFields();
    // "Restore defaults" fills the fields with these and stores nothing.
    static Fields defaults();
    static void save(const Fields& typed);
    // A stored server text the merge can pass on: empty (the profile's own
    // DNS stays) or a plain IPv4 or IPv6 address.
    static bool isServerText(const QString& text);

    static QString title();
    static QString explanation();
    static QString primaryCaption();
    static QString secondaryCaption();
    static QString restoreText();
    static QString saveText();
    static QString savedText();
};
