// Writes an OpenVPN configuration line by line from checked values, so that no
// profile text can add a directive: openvpn runs as root, and a smuggled
// "script-security 2" or "up ..." would run a command with it.
//
// Words are plain tokens; inline blocks (openvpn(8), "INLINE FILE SUPPORT")
// carry only PEM or static-key blocks: BEGIN and END markers with base64 (or
// hex) lines between them. Text around the blocks (a certificate's readable
// dump, a static key's "#" comments) is left out. A block that holds "</",
// which would end the inline block early, is refused, as is any other line
// between its markers.
#pragma once

#include <QString>
#include <QStringList>

class OvpnLineWriter
{
public:
    // A directive and its words, each a plain token (letters, digits and
    // ". _ : -"); false with the reason otherwise, and nothing is added.
    bool line(const QString& directive, const QStringList& words, QString* error);
    // A line of our own, written as it is.
    void fixed(const QString& text) { lines << text; }
    // "<name>", the checked blocks of `content` (trimmed), "</name>". `field`
    // names the profile key in the error.
    bool block(const QString& name, const QString& field, const QString& content, QString* error);
    // The lines so far, each ending with "\n".
    QString text() const;

    // The PEM blocks of `content` only, lines joined by "\n"; false with the reason.
    static bool pemBlocks(const QString& field, const QString& content, QString* blocks, QString* error);
    static bool isToken(const QString& word);

private:
    QStringList lines;
};
