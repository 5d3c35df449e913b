// The user texts of SSH failures for the lines the two clients print, and the
// host-key choice and fingerprint of a key scan.
#include "gui/provisioning/host-key-scan.h"
#include "gui/provisioning/setup-codes.h"
#include "gui/provisioning/ssh-error-texts.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestSshErrorTexts : public QObject
{
    Q_OBJECT
private slots:
    void setupCodes_data();
    void setupCodes();
    void managementTexts_data();
    void managementTexts();
    void choosesThePreferredKey();
    void fingerprintIsSshKeygens();
};

// OpenSSH exits with 255 for its own failures, while the plink rows use 1, the same code as a
// script that stopped. The printed line therefore has to decide between those cases.
void TestSshErrorTexts::setupCodes_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("openssh password") << "root@192.0.2.7: Permission denied (publickey,password)." << 255
                                      << int(OrvoSetup::Rejected) << "did not accept the password";
    QTest::newRow("plink password") << "FATAL ERROR: Configured password was not accepted" << 1
                                    << int(OrvoSetup::Rejected) << "did not accept the password";
    // Shares its code with a refused password, but the text quotes the printed line instead of
    // blaming the password.
    QTest::newRow("host key first") << "FATAL ERROR: Host key did not appear in manually configured list" << 1
                                    << int(OrvoSetup::Rejected) << "Setup error: FATAL ERROR: Host key";
    // This line also contains "Network error", so the timeout has to be recognised before the
    // general network case.
    QTest::newRow("plink timed out") << "FATAL ERROR: Network error: Connection timed out" << 1
                                     << int(OrvoSetup::TimedOut) << "connection timeout";
    QTest::newRow("plink network") << "FATAL ERROR: Network error: No route to host" << 1
                                   << int(OrvoSetup::Unreachable) << "Network error while connecting";
    QTest::newRow("nothing printed") << "" << 255 << int(OrvoSetup::ConnectionLost) << "(code 255)";
    // Ordinary progress output with exit code 255 means the connection broke while the script ran;
    // the last line is no error text.
    QTest::newRow("lost mid-script") << "[ORVO] building the OWG container" << 255
                                     << int(OrvoSetup::ConnectionLost) << "lost during setup";
    QTest::newRow("script's reason") << "ORVO set-up stopped: Docker does not run" << 1
                                     << int(OrvoSetup::SetupError) << "Setup error: ORVO set-up stopped";
}

void TestSshErrorTexts::setupCodes()
{
    QFETCH(QString, line);
    QFETCH(int, exitCode);
    QFETCH(int, code);
    QFETCH(QString, text);
    int mapped = 0;
    // Only a part of the text is compared, so the wording around it can change. The code comes
    // back through the pointer.
    QVERIFY(setupErrorText(line, exitCode, &mapped).contains(text));
    QCOMPARE(mapped, code);
}

void TestSshErrorTexts::managementTexts_data()
{
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("text");
    QTest::newRow("openssh password") << "root@192.0.2.7: Permission denied (publickey,password).\n"
                                      << "did not accept the password";
    QTest::newRow("plink password") << "FATAL ERROR: Configured password was not accepted\n"
                                    << "did not accept the password";
    // The same line gives "Network error while connecting" during setup; the two functions word it
    // differently.
    QTest::newRow("network error") << "FATAL ERROR: Network error: No route to host\n"
                                   << "connection timeout";
    QTest::newRow("changed key") << "Host key not confirmed: pinned SHA256:a, server shows SHA256:b"
                                 << "verify the server key";
    QTest::newRow("empty") << ""
                           << "Could not reach the server";
}

void TestSshErrorTexts::managementTexts()
{
    QFETCH(QString, err);
    QFETCH(QString, text);
    QVERIFY2(sshUserMessage(err).contains(text), qPrintable(sshUserMessage(err)));
}

// ssh-ed25519 wins although the RSA key is printed first, and of the two ssh-ed25519 lines the
// first one counts.
void TestSshErrorTexts::choosesThePreferredKey()
{
    const QString ed = "AAAAC3NzaC1lZDI1NTE5AAAAIOr6lUfA3mIr8UMc5lLUZL1x0cCFp9ibMVWT2r8Tgq7E";
    const QString output =
        "# 192.0.2.7:22 SSH-2.0-OpenSSH_9.2\n"
        "192.0.2.7 ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQC7\n"
        "192.0.2.7 ssh-ed25519 " +
        ed +
        "\n"
        "192.0.2.7 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";
    const HostKey key = chooseHostKey(output);
    QCOMPARE(key.type, QString("ssh-ed25519"));
    QCOMPARE(key.key, ed);
    // A scan with only a comment line yields a null key, and so does a key field with a character
    // outside the base64 alphabet, such as "*".
    QVERIFY(chooseHostKey("# 192.0.2.7:22 SSH-2.0-OpenSSH_9.2\n").isNull());
    QVERIFY(chooseHostKey("192.0.2.7 ssh-ed25519 not*base64\n").isNull());
}

void TestSshErrorTexts::fingerprintIsSshKeygens()
{
    // Without the tool there is nothing to compare with, so the test is reported as skipped and
    // not as failed.
    if (QStandardPaths::findExecutable("ssh-keygen").isEmpty()) QSKIP("no ssh-keygen (openssh-client)");
    QTemporaryDir dir;
    const QString file = dir.filePath("key");
    // The -N option keeps ssh-keygen from asking for a passphrase, and the fresh directory from
    // asking to overwrite a file; either prompt could block the test.
    QCOMPARE(QProcess::execute("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", file}), 0);
    QFile pub(file + ".pub");
    QVERIFY(pub.open(QIODevice::ReadOnly));
    // A public key file reads "type base64 comment", so the field at index 1 is the key itself.
    const QString base64 = QString::fromLatin1(pub.readAll()).split(' ').value(1);
    QProcess keygen;
    keygen.start("ssh-keygen", {"-lf", file + ".pub"});
    QVERIFY(keygen.waitForFinished());
    // ssh-keygen prints the key size before the fingerprint and the comment and type after it. The
    // pattern keeps the "SHA256:" prefix and has no "=", so hostKeyFingerprint must return the
    // prefix and unpadded base64.
    const QString expected = QRegularExpression("SHA256:[A-Za-z0-9+/]+")
                                 .match(QString::fromLatin1(keygen.readAllStandardOutput()))
                                 .captured();
    QCOMPARE(hostKeyFingerprint(base64), expected);
}

QTEST_GUILESS_MAIN(TestSshErrorTexts)
#include "test-ssh-error-texts.moc"
