// A Hysteria 2 server entered by hand: the form's texts and the connection
// profile they make, the same keys a Hysteria 2 share link gives.
#pragma once

#include <QJsonObject>
#include <QString>

struct HysteriaForm
{
    QString address;
    QString port; // blank: 443
    QString password;
    QString sni;
    QString obfsPassword;
    QString pinnedCert;
    QString name; // blank: the address
};

enum class HysteriaFormError
{
    None,
    Missing, // no address or no auth password
    Port,    // not an integer in 1..65535
};

// The profile of the form in `profile`, or the first error (then `profile` is untouched).
HysteriaFormError hysteriaProfile(const HysteriaForm& form, QJsonObject& profile);
