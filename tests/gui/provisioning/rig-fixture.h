// What the rig tests share: private user folders (with blanks in their path),
// the private network namespace, the loopback sshd and a capture of the
// provisioning log. Privileged: skips without root.
#pragma once

#include "gui/provisioning/host-key-pins.h"
#include "gui/provisioning/provisioning-log.h"
#include "gui/provisioning/ssh-runner.h"
#include "tests/gui/provisioning/ssh-rig.h"
#include "tests/support/test-environment.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace OrvoTest {

// Shell and SSH metacharacters, a blank, a quote of each kind and a non-ASCII letter.
inline const QString kRigPassword = QStringLiteral("p%&^<>|!'\"$\\`;x y~\u00e4");

inline QString installScript()
{
    return QStringLiteral(ORVO_BIN_DIR "/orvo-install.sh");
}

inline bool waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

class RigFixture
{
public:
    QTemporaryDir home{QStringLiteral("/tmp/orvo rig home XXXXXX")};
    std::unique_ptr<SshRig> rig;
    QString skipReason;
    QStringList logLines;

    // Call from initTestCase, before any thread starts.
    void setUp()
    {
        isolateUserFolders(home);
        QCoreApplication::setOrganizationName(QStringLiteral("ORVO"));
        QCoreApplication::setApplicationName(QStringLiteral("orvo-gui"));
        OrvoProvisioning::setLogSink([this](const QString& line) { logLines << line; });
        if (!enterPrivateNetworkNamespace(&skipReason)) return;
        rig = std::make_unique<SshRig>(kRigPassword);
        if (!rig->start(&skipReason)) rig.reset();
    }

    // A first set-up putting orvo-server and the OWG plane on the rig, its host
    // key pinned first; false when the run did not succeed in time.
    bool firstSetUp(QJsonObject* result = nullptr) const
    {
        HostKeyPins::pin(SshRig::kHost, rig->hostFingerprint());
        SshRunner runner;
        runner.scriptPath = installScript();
        QSignalSpy ok(&runner, &SshRunner::succeeded);
        runner.start(SshRig::kHost, SshRig::kPort, "root", kRigPassword, "awg");
        if (!ok.wait(60000)) return false;
        if (result) *result = QJsonDocument::fromJson(ok[0][0].toString().toUtf8()).object();
        return true;
    }

    void clearPins() { QSettings().remove(QStringLiteral("mgmtHostKey")); }

    // Everything the interface logged or showed, for the no-secret check.
    QStringList runFolders() const
    {
        return QDir(home.filePath(QStringLiteral("runtime/orvo"))).entryList({"ssh-*"}, QDir::Dirs);
    }
};

} // namespace OrvoTest
