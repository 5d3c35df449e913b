// A loopback HTTPS server for the update tests: a test CA and a certificate
// for 127.0.0.1 made with openssl, update-server.py serving a folder of its
// own (it logs "<path> <User-Agent>" per request), and the TLS settings that
// trust that CA alone. Start it inside a private network namespace; it stops
// with the object.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class UpdateTestServer
{
public:
    UpdateTestServer() = default;
    ~UpdateTestServer();
    UpdateTestServer(const UpdateTestServer&) = delete;
    UpdateTestServer& operator=(const UpdateTestServer&) = delete;

    bool start(QString* why);
    QString url(const QString& name) const;
    bool serve(const QString& name, const QByteArray& data);
    // /<name> answers with blanks that never end, stating `statedLength` as
    // its length when that is not empty.
    bool serveEndless(const QString& name, const QByteArray& statedLength = {});
    // "version" and "notes" at the top, the download in the "linux" entry
    // (a decoy "url" at the top that must not be used).
    bool serveManifest(const QString& version, const QString& download, const QString& digest,
                       const QString& notes = QStringLiteral("n"),
                       const QString& name = QStringLiteral("update.json"));
    // One "<path> <User-Agent>" per request since the last clear.
    QStringList requests() const;
    void clearRequests();
    const QSslConfiguration& tls() const { return trust; }

private:
    bool makePki(QString* why);
    bool launch(QString* why);
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QSslConfiguration trust;
};
