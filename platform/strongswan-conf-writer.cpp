#include "platform/strongswan-conf-writer.h"

#include <algorithm>

namespace OrvoPlatform {

namespace {

bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
           c == u'_';
}

bool isTokenChar(QChar c)
{
    return isNameChar(c) || QStringLiteral(".-_/:,%@").contains(c);
}

bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace

bool StrongswanConfWriter::checkName(const QString& name)
{
    if (!failure.isEmpty()) return false;
    const bool good = !name.isEmpty() && std::all_of(name.begin(), name.end(), isNameChar);
    if (!good) failure = QStringLiteral("the name \"%1\" cannot be written").arg(name);
    return good;
}

void StrongswanConfWriter::line(const QString& text)
{
    out += QByteArray(depth * 2, ' ') + text.toUtf8() + '\n';
}

void StrongswanConfWriter::begin(const QString& name)
{
    if (!checkName(name)) return;
    line(name + QStringLiteral(" {"));
    ++depth;
}

void StrongswanConfWriter::end()
{
    if (depth == 0) return;
    --depth;
    line(QStringLiteral("}"));
}

void StrongswanConfWriter::token(const QString& key, const QString& value)
{
    if (!checkName(key)) return;
    if (value.isEmpty() || !std::all_of(value.begin(), value.end(), isTokenChar)) {
        failure = QStringLiteral("the value of %1 cannot be written").arg(key);
        return;
    }
    line(key + QStringLiteral(" = ") + value);
}

void StrongswanConfWriter::quoted(const QString& key, const QString& value)
{
    if (!checkName(key)) return;
    if (hasControl(value)) {
        failure = QStringLiteral("the value of %1 holds a control character").arg(key);
        return;
    }
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    line(key + QStringLiteral(" = \"") + escaped + QLatin1Char('"'));
}

void StrongswanConfWriter::hex(const QString& key, const QByteArray& bytes)
{
    if (!checkName(key)) return;
    if (bytes.isEmpty()) {
        failure = QStringLiteral("the value of %1 is empty").arg(key);
        return;
    }
    line(key + QStringLiteral(" = 0x") + QString::fromLatin1(bytes.toHex()));
}

void StrongswanConfWriter::include(const QString& file)
{
    const QString stem = QString(file).remove(QLatin1Char('.'));
    if (!checkName(stem)) return;
    line(QStringLiteral("include ") + file);
}

} // namespace OrvoPlatform
