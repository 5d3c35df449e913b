/*
 * Turns an SDDL string into an ordered list of allow and deny entries and answers access questions
 * from it. parse() checks the text strictly, translates each entry into a bit mask and one of
 * three trustee groups, and replaces the stored rule only when the whole text was accepted.
 * allows() walks that list in order; a rule that was never parsed has no entries and refuses every
 * request.
 */
#include "platform/models/service-access-rule.h"

#include <QHash>
#include <QRegularExpression>

namespace OrvoPlatform {

namespace {

using namespace ServiceRight;

const QHash<QString, quint32>& rightTokens()
{
    static const QHash<QString, quint32> tokens = {
        {"GA", AllAccess},
        {"GR",
         QueryConfig | QueryStatus | EnumerateDependents | Interrogate | UserDefinedControl | ReadControl},
        {"GW", ChangeConfig | ReadControl},
        {"GX", Start | Stop | PauseContinue | Interrogate | UserDefinedControl | ReadControl},
        {"CC", QueryConfig},
        {"DC", ChangeConfig},
        {"LC", QueryStatus},
        {"SW", EnumerateDependents},
        {"RP", Start},
        {"WP", Stop},
        {"DT", PauseContinue},
        {"LO", Interrogate},
        {"CR", UserDefinedControl},
        {"SD", Delete},
        {"RC", ReadControl},
        {"WD", WriteDac},
        {"WO", WriteOwner},
    };
    return tokens;
}

bool parseRights(const QString& text, quint32* rights)
{
    bool ok = false;
    // Hexadecimal is handled first, as the pair loop below would reject "0x" as an unknown token.
    // A bare "0x" or a value over 32 bits fails in toUInt().
    if (text.startsWith(QLatin1String("0x"))) {
        *rights = text.mid(2).toUInt(&ok, 16);
        return ok;
    }
    if (text.isEmpty() || text.size() % 2 != 0) return false;
    *rights = 0;
    for (int i = 0; i < text.size(); i += 2) {
        const auto it = rightTokens().constFind(text.mid(i, 2));
        if (it == rightTokens().constEnd()) return false;
        *rights |= *it;
    }
    return true;
}

} // namespace

const QString ServiceAccessRule::kDefaultSddl =
    QStringLiteral("D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;CCLCSWLOCRRC;;;IU)");

bool ServiceAccessRule::parse(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^D:(\\([^()]*\\))+$"));
    static const QRegularExpression ace(QStringLiteral("\\(([AD]);;([0-9A-Za-z]+);;;([A-Z]{2})\\)"));
    if (!whole.match(text).hasMatch()) return false;
    QList<Ace> parsed;
    // Starts after "D:". globalMatch() skips text that does not fit, so each match must begin
    // where the last one ended: "(A;;GA;;;SY)" covers 2 to 14, and the next entry has to start at
    // 14.
    qsizetype consumed = 2;
    for (auto it = ace.globalMatch(text, 2); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() != consumed) return false;
        consumed = m.capturedEnd();
        quint32 rights = 0;
        const QString who = m.captured(3);
        const bool root = who == QLatin1String("SY") || who == QLatin1String("BA");
        const bool interactive = who == QLatin1String("IU");
        // WD is a trustee here; in the rights field the same letters mean WriteDac.
        const bool users = QStringList{"AU", "BU", "WD"}.contains(who);
        if (!parseRights(m.captured(2), &rights) || (!root && !interactive && !users)) return false;
        const Trustee trustee = root ? Trustee::Root : interactive ? Trustee::Interactive : Trustee::Everyone;
        parsed.append({m.captured(1) == QLatin1String("A"), rights, trustee});
    }
    // Catches a malformed last entry, and a trailing newline that "$" lets through.
    if (consumed != text.size()) return false;
    aces = parsed;
    sddl = text;
    return true;
}

bool ServiceAccessRule::allows(uint uid, bool interactive, quint32 wanted) const
{
    quint32 granted = 0;
    for (const Ace& a : aces) {
        if (a.trustee == Trustee::Root && uid != 0) continue;
        if (a.trustee == Trustee::Interactive && uid != 0 && !interactive) continue;
        // Only rights still missing can be refused: for a request of 0x30, after an allow of 0x10,
        // a deny of 0x10 no longer matters but a deny of 0x20 refuses it.
        if (!a.allow && (a.rights & wanted & ~granted)) return false;
        if (a.allow) granted |= a.rights;
        if ((granted & wanted) == wanted) return true;
    }
    return false;
}

} // namespace OrvoPlatform
