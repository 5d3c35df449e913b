/*
 * Runs one set-up session as a chain of Qt callbacks. start() builds the request and scans the
 * host key, onHostKey() goes on at once for a pinned key or waits for answerHostKey(), and spawn()
 * launches ssh or plink. onStarted() feeds the header and script to the client, onOutput() cuts
 * both output streams into lines, and onFinished() turns the collected payload into a result or
 * the last line into an error text. The `ended` flag is shared by these steps and keeps a run from
 * reporting twice.
 */
#include "gui/provisioning/ssh-runner.h"

#include "gui/base/text-translation.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/setup-codes.h"
#include "gui/provisioning/setup-header.h"
#include "gui/provisioning/ssh-error-texts.h"
#include "gui/provisioning/ssh-run-folder.h"
#include "gui/provisioning/ssh-tools.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr char kResultPrefix[] = "ORVOCONFIG:";
// Must stay the character count of kResultPrefix: takeLine() and onFinished() cut this many
// characters to reach the Base64 text.
constexpr int kResultPrefixLength = 11;
constexpr qsizetype kMaxLineChars = 64 * 1024;
constexpr qsizetype kMaxShownChars = 2 * 1024 * 1024;
constexpr int kMaxProgressAfterCap = 1000;

// plink's host-key chatter: never shown, though it still counts as the last line.
bool isPlinkChatter(const QString& line)
{
    static const QStringList prefixes = {
        "The host key is not cached", "You have no guarantee", "The server's ssh-",
        "Connection abandoned",       "FATAL ERROR",           "SSH key fingerprint",
        "If you trust this host"};
    for (const QString& prefix : prefixes) {
        if (line.startsWith(prefix)) return true;
    }
    // Compared whole, not as a prefix, so a server line that merely begins with these words is
    // still shown.
    return line == QLatin1String("think it is.");
}

QString confirmedText(const QString& fingerprint)
{
    // mid(7) drops the seven characters of "SHA256:", which the text puts back itself, so the
    // fingerprint must arrive with that prefix.
    return t("Server key confirmed (SHA256:%1)", "Ключ сервера подтверждён (SHA256:%1)")
        .arg(fingerprint.mid(7));
}

} // namespace

QString installScriptPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvo-install.sh");
}

QString readInstallScript(const QString& path)
{
    QFile file(path.isEmpty() ? installScriptPath() : path);
    // An unreadable file and an empty one give the same empty text, which onStarted() takes as
    // nothing to send.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

SshRunner::SshRunner(QObject* parent) : QObject(parent) {}

SshRunner::~SshRunner()
{
    if (process) {
        // Disconnected before the kill, or waitForFinished() could deliver finished() and run
        // onFinished() on an object that is being destroyed.
        process->disconnect(this);
        process->kill();
        // Gives the client up to a second to exit before the members, and with them the run folder
        // it reads from, are destroyed.
        process->waitForFinished(1000);
    }
}

void SshRunner::start(const QString& runHost, int runPort, const QString& runUser, const QString& runSecret,
                      const QString& role)
{
    // Host and user become plain arguments of the client, where a leading '-' would be read as an
    // option.
    if (runHost.isEmpty() || runHost.startsWith(QLatin1Char('-')) || runUser.startsWith(QLatin1Char('-'))) {
        fail(clientStartText(), OrvoSetup::ClientMissing);
        return;
    }
    QString why;
    // Built before the scan, so a refused value ends the run before the server is contacted at
    // all.
    if (!SetupHeader::build(role, runHost, envExtra, &header, &why)) {
        OrvoProvisioning::log(QStringLiteral("runner: request refused: %1").arg(why));
        fail(t("The set-up request holds a value the server must not get; nothing was sent.",
               "Запрос установки содержит недопустимое значение; на сервер ничего не отправлено."),
             OrvoSetup::InvalidRequest);
        return;
    }
    script = readInstallScript(scriptPath);
    host = runHost;
    port = runPort;
    user = runUser;
    secret = runSecret;
    emit logLine(t("Checking the server…", "Проверяем сервер…"));
    OrvoProvisioning::log(QStringLiteral("runner: probeHostKey started"));
    scan = new HostKeyScan(this);
    connect(scan, &HostKeyScan::scanned, this, &SshRunner::onHostKey);
    // The scan reports code then reason, while fail() takes them the other way round.
    connect(scan, &HostKeyScan::failed, this,
            [this](int code, const QString& reason) { fail(reason, code); });
    scan->start(host, port);
}

void SshRunner::onHostKey(const HostKey& key)
{
    // Kept before the verdict, because answerHostKey() and both prepare functions read the key
    // from here later.
    hostKey = key;
    const HostKeyPins::Verdict verdict = HostKeyPins::check(host, key.fingerprint);
    if (verdict == HostKeyPins::Verdict::Match) {
        OrvoProvisioning::log(QStringLiteral("runner: fp pinned, spawn"));
        emit logLine(confirmedText(key.fingerprint));
        spawn();
        return;
    }
    OrvoProvisioning::log(QStringLiteral("runner: host key %1, asking")
                              .arg(verdict == HostKeyPins::Verdict::FirstUse ? "new" : "changed"));
    // Set before the signal: a directly connected slot may call answerHostKey() while the emit is
    // still running, and its answer would otherwise be ignored.
    awaitingAnswer = true;
    emit hostKeyQuestion({host, HostKeyPins::pinned(host), key.fingerprint});
}

void SshRunner::answerHostKey(bool trust)
{
    // Drops a second answer, and one that comes after cancel() has already ended the run.
    if (!awaitingAnswer || ended) return;
    awaitingAnswer = false;
    if (!trust) {
        fail(t("The server key was not confirmed; nothing was sent to the server.",
               "Ключ сервера не подтверждён; на сервер ничего не отправлено."),
             OrvoSetup::KeyNotConfirmed);
        return;
    }
    // Reached only on a yes; a refusal has left through the branch above with the pins untouched.
    HostKeyPins::pin(host, hostKey.fingerprint);
    OrvoProvisioning::log(QStringLiteral("runner: fp confirmed, spawn"));
    emit logLine(confirmedText(hostKey.fingerprint));
    spawn();
}

void SshRunner::cancel()
{
    if (ended) return;
    // Must be set before the kill, since onFinished() reads it to report a cancelled run instead
    // of a set-up error.
    cancelled = true;
    if (process) {
        process->kill();
        return;
    }
    // Without a process no finished() will come, so the failure is reported here. This also covers
    // a run waiting for the host key answer.
    if (scan) scan->abort();
    fail(t("Setup cancelled.", "Установка отменена."), OrvoSetup::Cancelled);
}

// Writes the three files as a chain in which each step runs only if the one before returned a
// path. An empty `knownHosts` therefore stands for a failure at any step, and `error` comes from
// the step that failed. For host "a" on port 2222 the known-hosts line begins with "[a]:2222".
bool SshRunner::prepareOpenSsh(QStringList* arguments, QString* error)
{
    const QString secretPath = folder->writeSecret(secret, error);
    const QString askpass = secretPath.isEmpty() ? QString() : folder->writeAskpass(secretPath, error);
    const QString knownHosts =
        askpass.isEmpty()
            ? QString()
            : folder->writeKnownHosts(
                  QStringLiteral("%1 %2 %3").arg(knownHostsName(host, port), hostKey.type, hostKey.key),
                  error);
    if (knownHosts.isEmpty()) return false;
    process->setProcessEnvironment(sshClientEnvironment(askpass));
    *arguments = openSshArguments(knownHosts, host, port, user, QStringLiteral("bash -s"), true);
    return true;
}

bool SshRunner::preparePlink(QString* program, QStringList* arguments, QString* error)
{
    *program = plinkPath();
    // `program` stays empty here, and spawn() relies on that to tell a missing plink from other
    // start failures.
    if (program->isEmpty()) {
        *error = QStringLiteral("no plink");
        return false;
    }
    const QString secretPath = folder->writeSecret(secret, error);
    if (secretPath.isEmpty()) return false;
    process->setProcessEnvironment(sshClientEnvironment());
    *arguments = plinkArguments(hostKey.fingerprint, secretPath, host, port, user, QStringLiteral("bash -s"));
    return true;
}

// Creates the process and the run folder first, because the prepare functions fill both; on
// failure endClient() takes both down before fail() reports. The signals and the silence timer are
// set up before the process starts, since onStarted() and onOutput() use the timer without a null
// check.
void SshRunner::spawn()
{
    const bool openSsh = client == Client::OpenSsh || (client == Client::Auto && sshAvailable());
    process = new QProcess(this);
    folder = std::make_unique<SshRunFolder>();
    QString program = openSsh ? probeSshTool(QStringLiteral("ssh")) : QString();
    QStringList arguments;
    QString why;
    const bool ready = folder->create(&why) && (openSsh ? prepareOpenSsh(&arguments, &why)
                                                        : preparePlink(&program, &arguments, &why));
    // The empty program also catches Client::OpenSsh with no ssh on the path: prepareOpenSsh()
    // does not look at the program, so `ready` can still be true.
    if (!ready || program.isEmpty()) {
        OrvoProvisioning::log(QStringLiteral("runner: client not started: %1").arg(why));
        endClient();
        fail(!openSsh && program.isEmpty()
                 ? t("An installer component is missing (plink next to orvo-gui). Please reinstall ORVO.",
                     "Отсутствует компонент установщика (plink рядом с orvo-gui). Переустановите ORVO.")
                 : clientStartText(),
             OrvoSetup::ClientMissing);
        return;
    }
    connect(process, &QProcess::started, this, &SshRunner::onStarted);
    connect(process, &QProcess::readyReadStandardOutput, this,
            [this] { onOutput(process->readAllStandardOutput(), outDecoder); });
    connect(process, &QProcess::readyReadStandardError, this,
            [this] { onOutput(process->readAllStandardError(), errDecoder); });
    connect(process, &QProcess::finished, this, &SshRunner::onFinished);
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // QProcess sends no finished() after FailedToStart, so the run has to end here. A crash or
        // a kill is followed by finished() and is left to onFinished().
        if (error != QProcess::FailedToStart) return;
        endClient();
        fail(clientStartText(), OrvoSetup::ClientMissing);
    });
    silenceTimer = new QTimer(this);
    silenceTimer->setSingleShot(true);
    connect(silenceTimer, &QTimer::timeout, this, &SshRunner::onSilence);
    process->start(program, arguments);
}

void SshRunner::onStarted()
{
    // The silence limit counts from the real start of the client; the default 660000 ms is 11
    // minutes.
    silenceTimer->start(silenceMs);
    // An empty script sends nothing at all, not even the header.
    if (!script.isEmpty()) process->write((header + script).toUtf8());
    // The remote `bash -s` reads its script from standard input until end of file; QProcess closes
    // the channel only after the pending bytes are written.
    process->closeWriteChannel();
}

// Each stream brings its own decoder, so a UTF-8 character split between two chunks is completed
// by the next chunk of the same stream. The decoded text of both goes into one buffer in order of
// arrival.
void SshRunner::onOutput(const QByteArray& chunk, QStringDecoder& decoder)
{
    // Rearms only a running timer: onFinished() stops it before draining the last output, which
    // must not start it again.
    if (silenceTimer->isActive()) silenceTimer->start(silenceMs);
    buffer += decoder.decode(chunk);
    // Only the new text is searched; a line longer than the cap keeps its start.
    qsizetype start = 0;
    qsizetype end;
    // Example: the buffer holds "abc" with `scanned` 3 and "de\nfg" arrives. The search begins at
    // 3, finds the line feed at 5 and yields "abcde"; `start` becomes 6 and `scanned` 0. No
    // further line feed is found, so "fg" stays with `scanned` 2.
    while ((end = buffer.indexOf(QLatin1Char('\n'), std::max(start, scanned))) >= 0) {
        qsizetype length = end - start;
        if (length > kMaxLineChars) {
            droppedChars += length - kMaxLineChars;
            length = kMaxLineChars;
        }
        QString line = buffer.mid(start, length).trimmed();
        start = end + 1;
        scanned = 0;
        if (droppedChars > 0) {
            line +=
                t(" … (%1 more characters not shown)", " … (ещё %1 символов не показано)").arg(droppedChars);
            droppedChars = 0;
        }
        if (!line.isEmpty()) takeLine(line);
    }
    buffer.remove(0, start);
    // Bounds memory when no line feed comes. After 70000 such characters 65536 stay and
    // `droppedChars` is 4464; if 100 more and a line feed follow, the loop above adds 100 and the
    // line's note says 4564.
    if (buffer.size() > kMaxLineChars) {
        droppedChars += buffer.size() - kMaxLineChars;
        buffer.truncate(kMaxLineChars);
    }
    scanned = buffer.size();
}

// Sorts one trimmed line. A result line is kept as payload, a later one replacing it, and never
// reaches the page or `lastLine`. Other lines become `lastLine` even when hidden, so the error
// text can be drawn from them. Once a payload is there, nothing more is shown.
void SshRunner::takeLine(const QString& line)
{
    if (line.startsWith(QLatin1String(kResultPrefix))) {
        payload = line.mid(kResultPrefixLength);
        return;
    }
    lastLine = line;
    if (isPlinkChatter(line) || line.contains(QLatin1String("(y/n")) || !payload.isEmpty()) return;
    show(line);
}

void SshRunner::show(const QString& line)
{
    // Past the cap only the script's progress lines, shortened, still reach the page.
    if (shownChars < kMaxShownChars) {
        shownChars += line.size();
        emit logLine(line);
        if (shownChars >= kMaxShownChars)
            emit logLine(t("(further server output is not shown)", "(дальнейший вывод сервера не показан)"));
        return;
    }
    if (line.startsWith(QLatin1String("[ORVO] ")) && progressAfterCap < kMaxProgressAfterCap) {
        ++progressAfterCap;
        emit logLine(line.left(200));
    }
}

void SshRunner::onFinished(int exitCode)
{
    // Stopped before the remaining output is read; both reads need `process`, which endClient()
    // clears further down.
    silenceTimer->stop();
    onOutput(process->readAllStandardOutput(), outDecoder);
    onOutput(process->readAllStandardError(), errDecoder);
    // onOutput() hands on only lines closed by a line feed, so a result line that ends the output
    // without one is still in the buffer.
    const QString tail = buffer.trimmed();
    if (payload.isEmpty() && tail.startsWith(QLatin1String(kResultPrefix)))
        payload = tail.mid(kResultPrefixLength);
    OrvoProvisioning::log(
        QStringLiteral("runner: finished rc=%1 err=%2").arg(exitCode).arg(lastLine.left(120)));
    endClient();
    // onSilence() has already reported this run; only the clean-up above was left to do.
    if (killed) return;
    if (cancelled) {
        fail(t("Setup cancelled.", "Установка отменена."), OrvoSetup::Cancelled);
        return;
    }
    // The payload decides, not the exit code: with one present, `exitCode` is only logged.
    if (payload.isEmpty()) {
        int code = OrvoSetup::SetupError;
        const QString text = setupErrorText(lastLine, exitCode, &code);
        fail(text, code);
        return;
    }
    // Strict decoding makes a damaged result fail as a whole instead of yielding a shortened
    // configuration.
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail(t("Setup error: %1", "Ошибка установки: %1").arg(QStringLiteral("unreadable result")),
             OrvoSetup::SetupError);
        return;
    }
    // Set before the signal, so a slot that calls cancel() finds the run over.
    ended = true;
    emit succeeded(QString::fromUtf8(decoded.decoded));
}

void SshRunner::onSilence()
{
    if (!process || ended) return;
    OrvoProvisioning::log(QStringLiteral("runner: silent for %1 ms, killing the client").arg(silenceMs));
    // The kill brings finished() later; this flag makes onFinished() clean up without a second
    // report.
    killed = true;
    process->kill();
    fail(silenceText(), OrvoSetup::Silent);
}

void SshRunner::endClient()
{
    // The run folder (password, askpass, known hosts) goes with the client.
    folder.reset();
    if (process) {
        process->disconnect(this);
        // Deferred deletion, because this can run inside a slot called by the process's own
        // signal. The null pointer then sends cancel() down its direct path.
        process->deleteLater();
        process = nullptr;
    }
}

void SshRunner::fail(const QString& reason, int code)
{
    // The first outcome wins; later calls are dropped without a signal.
    if (ended) return;
    ended = true;
    emit failed(reason, code);
}
