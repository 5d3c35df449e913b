/*
 * Turns what an SSH client printed into a text for the user by looking for known phrases in a
 * fixed order, where the first match wins. setupErrorText judges the last line of a set-up run and
 * also gives a code, while sshUserMessage judges the whole error output of a management command.
 * Both draw on the same password, refusal and timeout texts, but their phrase lists differ, so a
 * change to one does not carry over to the other.
 */
#include "gui/provisioning/ssh-error-texts.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/setup-codes.h"

#include <QStringList>

namespace {

// What the two clients print when the server refuses the password; OpenSSH ends
// on "Permission denied (publickey,password)." after its last prompt.
bool isPasswordRefusal(const QString& text, bool withKeyTexts)
{
    static const QStringList common = {"Access denied", "Password authentication failed",
                                       "Unable to authenticate", "password was not accepted",
                                       "Permission denied"};
    static const QStringList keyTexts = {"refused our key", "No supported authentication",
                                         "Authentication failed"};
    for (const QString& needle : common) {
        if (text.contains(needle, Qt::CaseInsensitive)) return true;
    }
    // The key phrases count for set-up runs alone. In a management command "Server refused our
    // key" is not blamed on the password and ends as couldNotReachText.
    if (!withKeyTexts) return false;
    for (const QString& needle : keyTexts) {
        if (text.contains(needle, Qt::CaseInsensitive)) return true;
    }
    return false;
}

QString passwordText()
{
    return t("The server did not accept the password. Check the password and that the server allows root "
             "login with a password.",
             "Сервер не принял пароль. Проверьте пароль и что на сервере разрешён вход root по паролю.");
}

QString refusedText()
{
    return t("The server refused the SSH connection — nothing is listening on that address/port yet. If "
             "Ubuntu was just installed, give it a minute and try again.",
             "Сервер отклонил SSH-подключение — по этому адресу/порту SSH ещё не отвечает. Если Ubuntu "
             "установлена только что, подождите минуту и попробуйте снова.");
}

QString timeoutText()
{
    return t("The server does not respond (connection timeout). Check the address and the server firewall.",
             "Сервер не отвечает (таймаут подключения). Проверьте адрес и файрвол сервера.");
}

QString setupErrorWith(const QString& line)
{
    // Shows at most the first 200 characters of the line.
    return t("Setup error: %1", "Ошибка установки: %1").arg(line.left(200));
}

} // namespace

// `code` is written in every branch without a null test, so the caller must pass a valid pointer.
QString setupErrorText(const QString& lastLine, int exitCode, int* code)
{
    const QString& l = lastLine;
    // Tested before the password phrases: both give Rejected, but a host key problem shows the
    // client's own line instead of advice about the password.
    if (l.contains(QLatin1String("host key"), Qt::CaseInsensitive)) {
        *code = OrvoSetup::Rejected;
        return setupErrorWith(l);
    }
    if (l.contains(QLatin1String("Connection refused"))) {
        *code = OrvoSetup::Unreachable;
        return refusedText();
    }
    // plink puts "Network error:" before several causes, so the specific ones must come before the
    // general test further down. "Network error: Connection timed out" gives TimedOut here and
    // "Network error: Connection refused" has already given Unreachable above; tested later, the
    // first would turn into Unreachable too.
    if (l.contains(QLatin1String("Connection timed out")) ||
        l.contains(QLatin1String("Network error: Software caused"))) {
        *code = OrvoSetup::TimedOut;
        return timeoutText();
    }
    if (isPasswordRefusal(l, true)) {
        *code = OrvoSetup::Rejected;
        return passwordText();
    }
    if (l.contains(QLatin1String("Network error"))) {
        *code = OrvoSetup::Unreachable;
        return t("Network error while connecting to the server.",
                 "Сетевая ошибка при подключении к серверу.");
    }
    // With no output at all, the exit code is the one clue left to show.
    if (l.isEmpty()) {
        *code = OrvoSetup::ConnectionLost;
        return t("The SSH client exited unexpectedly (code %1).",
                 "SSH-клиент неожиданно завершился (код %1).")
            .arg(exitCode);
    }
    // A last line with this prefix is taken as a sign that set-up was under way when the output
    // stopped, so it is reported as a lost connection and the line itself is not shown.
    if (l.startsWith(QLatin1String("[ORVO] "))) {
        *code = OrvoSetup::ConnectionLost;
        return t("The connection to the server was lost during setup. Check that the server is reachable and "
                 "try again.",
                 "Соединение с сервером потеряно во время установки. Проверьте, что сервер доступен, и "
                 "попробуйте снова.");
    }
    *code = OrvoSetup::SetupError;
    return setupErrorWith(l);
}

QString sshUserMessage(const QString& err)
{
    if (isPasswordRefusal(err, false)) return passwordText();
    if (err.contains(QLatin1String("Connection refused"))) return refusedText();
    // Wider than in set-up: any "Network error" not caught above counts as a timeout here.
    if (err.contains(QLatin1String("timed out")) || err.contains(QLatin1String("Network error")))
        return timeoutText();
    if (err.contains(QLatin1String("Host key"))) return keyNotVerifiedText();
    // Also the answer for empty output.
    return couldNotReachText();
}

QString keyNotVerifiedText()
{
    return t("Could not verify the server key.", "Не удалось проверить ключ сервера.");
}

QString noSshResponseText(int port)
{
    return t("The server does not respond on SSH (port %1). Check the address and port — if Ubuntu was just "
             "installed, wait a minute and try again.",
             "Сервер не отвечает по SSH (порт %1). Проверьте адрес и порт — если Ubuntu установлена только "
             "что, подождите минуту и попробуйте снова.")
        .arg(port);
}

QString clientStartText()
{
    return t("Could not start the SSH client.", "Не удалось запустить SSH-клиент.");
}

QString silenceText()
{
    return t("SSH session went silent — the server path may have vanished.",
             "SSH-сессия замолчала — путь до сервера мог исчезнуть.");
}

QString couldNotReachText()
{
    return t("Could not reach the server", "Не удалось подключиться к серверу");
}
