#include "service/backends/ovpn-line-writer.h"

namespace {

const QString kBegin = QStringLiteral("-----BEGIN ");
const QString kEnd = QStringLiteral("-----END ");
const QString kDashes = QStringLiteral("-----");

bool isBase64Line(const QString& line)
{
    if (line.isEmpty()) return false;
    for (const QChar c : line) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '+' || u == '/' || u == '=';
        if (!ok) return false;
    }
    return true;
}

// "CERTIFICATE", "PRIVATE KEY", "OpenVPN Static key V1": letters, digits, blanks.
bool isLabel(const QString& label)
{
    if (label.trimmed().isEmpty()) return false;
    for (const QChar c : label)
        if (!c.isLetterOrNumber() && c != QLatin1Char(' ')) return false;
    return label.toLatin1() == label.toUtf8();
}

// The label of a "-----BEGIN <label>-----" line, or a null text.
QString beginLabel(const QString& line)
{
    if (!line.startsWith(kBegin) || !line.endsWith(kDashes) || line.size() <= kBegin.size() + kDashes.size())
        return {};
    return line.mid(kBegin.size(), line.size() - kBegin.size() - kDashes.size());
}

// For an error line: control characters would start a new log line.
QString printable(QString text)
{
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
    return text;
}

bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

} // namespace

bool OvpnLineWriter::isToken(const QString& word)
{
    if (word.isEmpty()) return false;
    for (const QChar c : word) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '.' || u == '_' || u == ':' || u == '-';
        if (!ok) return false;
    }
    return true;
}

bool OvpnLineWriter::line(const QString& directive, const QStringList& words, QString* error)
{
    for (const QString& w : QStringList{directive} + words)
        if (!isToken(w))
            return fail(error, QStringLiteral("\"%1\" is not a plain word for the directive %2")
                                   .arg(printable(w), directive));
    lines << (QStringList{directive} + words).join(QLatin1Char(' '));
    return true;
}

bool OvpnLineWriter::pemBlocks(const QString& field, const QString& content, QString* blocks, QString* error)
{
    if (content.contains(QStringLiteral("</")))
        return fail(error, QStringLiteral("%1 holds \"</\", which would end its block").arg(field));
    QStringList kept;
    QString label; // inside a block while not null
    int number = 0;
    for (const QString& raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        ++number;
        if (label.isNull()) {
            label = beginLabel(line);
            if (label.isNull()) continue; // text around the blocks
            if (!isLabel(label))
                return fail(error, QStringLiteral("%1: line %2 is no PEM marker").arg(field).arg(number));
            kept << line;
        } else if (line == kEnd + label + kDashes) {
            kept << line;
            label = QString();
        } else if (!isBase64Line(line)) {
            return fail(
                error,
                QStringLiteral("%1: line %2 between BEGIN and END is not base64").arg(field).arg(number));
        } else {
            kept << line;
        }
    }
    if (!label.isNull()) return fail(error, QStringLiteral("%1: BEGIN %2 has no END").arg(field, label));
    if (kept.isEmpty()) return fail(error, QStringLiteral("%1 holds no PEM block").arg(field));
    *blocks = kept.join(QLatin1Char('\n'));
    return true;
}

bool OvpnLineWriter::block(const QString& name, const QString& field, const QString& content, QString* error)
{
    QString blocks;
    if (!pemBlocks(field, content.trimmed(), &blocks, error)) return false;
    lines << QStringLiteral("<%1>").arg(name) << blocks << QStringLiteral("</%1>").arg(name);
    return true;
}

QString OvpnLineWriter::text() const
{
    QString out;
    for (const QString& l : lines)
        out += l + QLatin1Char('\n');
    return out;
}
