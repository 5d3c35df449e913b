/*
 * Adds, lists and removes NRPT rules through an NrptStore, opening a connection for each operation
 * and closing it once the store calls are done. A rule's owner is told by the start of its
 * comment: a removal pass lists the rules, picks those with the prefix and deletes them by name
 * over a second connection. Failures come back as text, in the error argument or in the Sweep.
 */
#include "service/net/nrpt-client.h"

namespace {

const QString kConnectWhat = QStringLiteral("ConnectServer(root\\Microsoft\\Windows\\DNS)");

int countMatches(const QList<NrptRuleInfo>& rules, const QString& prefix)
{
    int n = 0;
    for (const NrptRuleInfo& r : rules)
        if (r.comment.startsWith(prefix, Qt::CaseSensitive)) ++n;
    return n;
}

} // namespace

// Trailing line breaks and blanks of the system message are cut so the text stays on one line.
// "Add" with code 5 and the message "Access is denied." plus a line break gives "Add failed
// (0x00000005: Access is denied.)".
QString NrptClient::hresultText(const QString& what, quint32 code)
{
    QString message = OrvoPlatform::NrptStore::systemMessage(code);
    while (!message.isEmpty() && (message.endsWith('\r') || message.endsWith('\n') || message.endsWith(' ')))
        message.chop(1);
    QString text = what + QStringLiteral(" failed (0x") +
                   QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    if (!message.isEmpty()) text += QStringLiteral(": ") + message;
    return text + QLatin1Char(')');
}

bool NrptClient::connect()
{
    connectError.clear();
    if (const quint32 rc = services.connect()) {
        connectError = hresultText(kConnectWhat, rc);
        return false;
    }
    return true;
}

void NrptClient::closeConnection()
{
    services.close();
}

bool NrptClient::addRule(const QStringList& namespaces, const QStringList& nameServers,
                         const QString& comment, QString* error)
{
    if (!connect()) {
        *error = connectError;
        return false;
    }
    OrvoPlatform::NrptRuleRecord rule{
        {}, namespaces, nameServers, comment, QString::fromLatin1(kDisplayName)};
    int returnValue = 0;
    QString name;
    const quint32 rc = services.add(rule, &returnValue, &name);
    closeConnection();
    if (rc != 0) {
        *error = hresultText(QStringLiteral("Add"), rc);
        return false;
    }
    // A call code of zero is not enough: the provider's own return value and the new rule's name
    // must also show success.
    if (returnValue != 0) {
        *error = QStringLiteral("Add returned %1").arg(returnValue);
        return false;
    }
    if (name.isEmpty()) {
        *error = QStringLiteral("Add returned no rule");
        return false;
    }
    return true;
}

bool NrptClient::listRules(QList<NrptRuleInfo>* rules, QString* error)
{
    // Cleared first, so a failure leaves an empty list and not the caller's old rows.
    rules->clear();
    if (!connect()) {
        *error = connectError;
        return false;
    }
    QList<OrvoPlatform::NrptRuleRecord> records;
    const quint32 rc = services.list(&records);
    closeConnection();
    if (rc != 0) {
        *error = hresultText(QStringLiteral("Get"), rc);
        return false;
    }
    const QString sep = QStringLiteral(", ");
    for (const auto& r : records) {
        // Rules are removed by name, so a record without one is left out here and in the prefix
        // counts.
        if (r.name.isEmpty()) continue;
        rules->append({r.name, r.comment, r.namespaces.join(sep), r.nameServers.join(sep)});
    }
    return true;
}

orvo::nrpt::Sweep NrptClient::removeRulesWithPrefix(const QString& prefix)
{
    orvo::nrpt::Sweep result;
    QList<NrptRuleInfo> rules;
    if (!listRules(&rules, &result.error)) return result;
    // Stays true when the second connect fails, as the listing itself worked; only a failed
    // recount takes it back.
    result.ok = true;
    result.left = quint32(countMatches(rules, prefix));
    if (result.left == 0) return result;
    if (!connect()) {
        result.error = connectError;
        return result;
    }
    for (const NrptRuleInfo& r : rules) {
        if (!r.comment.startsWith(prefix, Qt::CaseSensitive)) continue;
        int returnValue = 0;
        if (const quint32 rc = services.remove(r.name, &returnValue))
            result.error = hresultText(QStringLiteral("Remove"), rc);
        else
            ++result.removed;
    }
    closeConnection();
    // With nothing removed the first count still holds, so the second listing is skipped.
    if (result.removed > 0) {
        QString error;
        if (listRules(&rules, &error)) {
            result.left = quint32(countMatches(rules, prefix));
        } else {
            result.ok = false;
            result.error = error;
        }
    }
    return result;
}
