// Who may do what to one service: the stand-in for a service's DACL, written
// in the SDDL subset the system uses, e.g. "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;LCRP;;;IU)".
//
// Aces: "A" allow or "D" deny, rights as two-letter tokens (GA GR GW GX CC DC
// LC SW RP WP DT LO CR SD RC WD WO) or "0x..." hexadecimal, trustees SY and BA
// (root here), IU (the interactive users, see InteractiveUser) or AU, BU, WD
// (every local user, root included). Flags, object and inherit fields must be empty.
#pragma once

#include <QList>
#include <QString>

namespace OrvoPlatform {

// Service access rights, Windows values.
namespace ServiceRight {
constexpr quint32 QueryConfig = 0x1;
constexpr quint32 ChangeConfig = 0x2;
constexpr quint32 QueryStatus = 0x4;
constexpr quint32 EnumerateDependents = 0x8;
constexpr quint32 Start = 0x10;
constexpr quint32 Stop = 0x20;
constexpr quint32 PauseContinue = 0x40;
constexpr quint32 Interrogate = 0x80;
constexpr quint32 UserDefinedControl = 0x100;
constexpr quint32 Delete = 0x10000;
constexpr quint32 ReadControl = 0x20000;
constexpr quint32 WriteDac = 0x40000;
constexpr quint32 WriteOwner = 0x80000;
constexpr quint32 AllAccess = 0xF01FF;
} // namespace ServiceRight

class ServiceAccessRule
{
public:
    // What a service gets when nobody set a rule: root everything, every user
    // the read-only rights (as the Windows default for services).
    static const QString kDefaultSddl;

    // Parses `sddl`; false (rule unchanged) when it is outside the subset above.
    bool parse(const QString& sddl);

    // The rule as SDDL text, as parsed.
    QString text() const { return sddl; }

    // True when the account `uid` (`interactive` when it is an interactive
    // user) holds every right of `wanted`. Aces are read in order: a deny of a
    // right not yet granted refuses it.
    bool allows(uint uid, bool interactive, quint32 wanted) const;

private:
    enum class Trustee
    {
        Root,
        Interactive,
        Everyone,
    };
    struct Ace
    {
        bool allow;
        quint32 rights;
        Trustee trustee;
    };
    QList<Ace> aces;
    QString sddl;
};

} // namespace OrvoPlatform
