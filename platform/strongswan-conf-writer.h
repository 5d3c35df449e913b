// A line writer for the strongswan.conf / swanctl.conf syntax (strongswan.conf(5),
// swanctl.conf(5)): sections, one setting per line. Values that come from a
// profile are always quoted with '\' and '"' escaped, and any control
// character is refused, so no value can end a section or add a setting.
#pragma once

#include <QByteArray>
#include <QString>

namespace OrvoPlatform {

class StrongswanConfWriter
{
public:
    // "name {": section names are ours (letters, digits, '-', '_').
    void begin(const QString& name);
    void end();
    // key = value for a token of ours (letters, digits and . - _ / : , % @).
    void token(const QString& key, const QString& value);
    // key = "value", escaped.
    void quoted(const QString& key, const QString& value);
    // key = 0x<hex of bytes>: swanctl's binary form, which no text can change.
    void hex(const QString& key, const QByteArray& bytes);
    // include <file>, a file name of ours beside the written file.
    void include(const QString& file);

    // False once a name, token or value was refused; `error` says which.
    bool ok() const { return failure.isEmpty(); }
    QString error() const { return failure; }
    QByteArray text() const { return out; }

private:
    bool checkName(const QString& name);
    void line(const QString& text);

    QByteArray out;
    QString failure;
    int depth = 0;
};

} // namespace OrvoPlatform
