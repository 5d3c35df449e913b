// A private session bus with a stand-in for the desktop settings portal, for
// tests of the desktop colour-scheme value. The portal object answers on a
// thread of its own, so a blocking call from the test thread gets its reply.
#pragma once

#include <QDBusVariant>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <optional>

namespace OrvoTest {

class PortalSettings : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key);
};

class FakePortal
{
public:
    ~FakePortal();
    // Starts a bus daemon listening in `folder`; false with the reason when it cannot.
    bool start(const QString& folder, QString* why);
    QString address() const { return busAddress; }
    // Answers color-scheme with `scheme`; no value takes the portal off the bus.
    void serve(std::optional<uint> scheme);

private:
    QProcess daemon;
    QThread thread;
    PortalSettings* portal = nullptr;
    QString busAddress;
    bool registered = false;
};

} // namespace OrvoTest
