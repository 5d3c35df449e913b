/*
 * Turns an importer's error text into what the user and the boot log get to see. The text is
 * classified by its prefix in classifyImportError(), the resulting kind picks a sentence, and the
 * sentence's places are filled with a general phrase, the quoted detail or the raw error. The kind
 * can be changed between classification and use, so the log line, title and body are all derived
 * after that step.
 */
#include "gui/profiles/import-error-report.h"

#include "gui/base/text-translation.h"
#include "gui/profiles/import-pipeline.h"

namespace {

// The sentence of each kind; %1 is the general sentence, %2 the detail.
QString kindMessage(int kind)
{
    // The English and the Russian text of a kind must carry the same places, since
    // importErrorReport() fills either one with the same arguments.
    switch (kind) {
    case 1:
        return t("Could not open the configuration file. Check that it exists and is not damaged.",
                 "Не удалось открыть файл конфигурации. Проверьте, что он существует и не повреждён.");
    case 2:
        return t(
            "%1: the format is not recognized. Expected a vless://, orvo:// link, a WG/OWG config or an "
            ".ovpn file.",
            "%1: формат не распознан. Ожидается ссылка vless://, orvo://, конфиг WG/OWG или файл .ovpn.");
    case 3:
        return t("%1: this is not a JSON configuration (the file is damaged).",
                 "%1: это не JSON-конфигурация (файл повреждён).");
    case 4:
        return t("%1: the JSON has no connection data (no containers[] or access keys).",
                 "%1: в JSON нет данных для подключения (нет containers[] или ключей доступа).");
    // Like kind 1, this sentence stands alone without places, and the caller skips arg() for both.
    case 5:
        return t("The configuration contains no containers or credentials to connect to the server.",
                 "Конфигурация не содержит поддерживаемых контейнеров и учётных данных для подключения к "
                 "серверу.");
    case 6:
        return t("%1: the orvo:// link is damaged or is not a ORVO link.",
                 "%1: ссылка orvo:// повреждена или это не ссылка ORVO.");
    case 7:
        return t("%1: the vless:// link cannot be read — check that it is copied in full.",
                 "%1: ссылка vless:// не читается — проверьте, что она скопирована целиком.");
    // Kinds 8 and 9 name the transport or security the link asked for, so they have a second
    // place.
    case 8:
        return t("%1: transport '%2' is not supported (tcp only).",
                 "%1: транспорт «%2» не поддерживается (только tcp).");
    case 9:
        return t("%1: security '%2' is not supported (reality or tls).",
                 "%1: шифрование «%2» не поддерживается (reality или tls).");
    case 10:
        return t("%1: the reality link has no public key (pbk).",
                 "%1: в ссылке reality нет открытого ключа (pbk).");
    case 11:
        return t("%1: the config lacks PrivateKey, [Peer] PublicKey or Endpoint.",
                 "%1: в конфиге не хватает PrivateKey, [Peer] PublicKey или Endpoint.");
    case 12:
        return t("%1: Endpoint must be host:port.", "%1: Endpoint должен быть вида host:port.");
    case 13:
        return t("%1: the .ovpn file needs the <ca>, <cert> and <key> blocks.",
                 "%1: в файле .ovpn нужны блоки <ca>, <cert> и <key>.");
    case 14:
        return t("%1: the .ovpn file has no remote host:port line.",
                 "%1: в файле .ovpn нет строки remote host:port.");
    // Kind 0, an error no rule knows: the general phrase is followed by the error text itself.
    default:
        return QStringLiteral("%1: %2");
    }
}

} // namespace

ImportErrorReport importErrorReport(const QString& error, bool maybeLink)
{
    const ImportErrorInfo info = classifyImportError(error);
    ImportErrorReport report;
    report.errorCode = info.errorCode;
    report.kind = info.kind;
    // After a link-or-file import, "cannot open" says little, since the text may have been a
    // mistyped link and not a path. It is reported as an unknown format, and the code goes back
    // from 901 to 900.
    if (maybeLink && report.kind == 1) {
        report.kind = 2;
        report.errorCode = 900;
    }
    report.bootLine =
        QStringLiteral("uni99: import error code=%1 kind=%2").arg(report.errorCode).arg(report.kind);
    const QString general = t("The configuration has no data to connect to a server",
                              "Конфигурация не содержит данных для подключения к серверу");
    // The branches below must match the places in each sentence: kinds 8 and 9 take the phrase and
    // the detail, kind 0 takes the phrase and at most 200 characters of the error, kinds 1 and 5
    // take nothing, and the others take the phrase alone. A new kind with a different number of
    // places needs its own branch.
    QString message = kindMessage(report.kind);
    // Filled in one pass, so a detail or error text holding "%1" stays as it is.
    if (report.kind == 8 || report.kind == 9)
        message = message.arg(general, info.detail);
    else if (report.kind == 0)
        message = message.arg(general, error.left(200));
    else if (report.kind != 1 && report.kind != 5)
        message = message.arg(general);
    // Kind 1 survives to this point only when maybeLink is false.
    report.title = report.kind == 1
                       ? t("Cannot open file", "Не удалось открыть файл")
                       : t("Cannot import configuration", "Не удалось импортировать конфигурацию");
    // The code is converted to text so that both values go in with one arg() call; a "%1" or "%2"
    // inside the message is then left as it is.
    report.body =
        t("ErrorCode: %1. %2", "Код ошибки: %1. %2").arg(QString::number(report.errorCode), message);
    return report;
}
