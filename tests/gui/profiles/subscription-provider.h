// A subscription provider on 127.0.0.1 for tests: the Python HTTPS
// server of tests/data/profiles with a certificate from a CA made for this run.
// The CA is trusted only through tls(), never by the system's store.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>

class SubscriptionProvider
{
public:
    // The token every URL carries; it must never reach a log line.
    static constexpr char kToken[] = "S3CRET-T0KEN";

    ~SubscriptionProvider();

    // Makes the certificates under `folder` and starts the server; false with `why`.
    bool start(const QString& folder, const QString& script, QString* why);
    void stop();

    QSslConfiguration tls() const { return tls_; }
    // https://127.0.0.1:<port>/sub/<route>?token=<token>, or with another scheme.
    QString url(const QString& route, const QString& scheme = QStringLiteral("https")) const;
    // Answers /sub/<route> with `body` and, when not empty, the usage header.
    void serve(const QString& route, const QByteArray& body, const QByteArray& userInfo = {});
    // The files behind /sub/<route> are this plus ".body", ".userinfo",
    // ".nolength" (no Content-Length) or ".redirect" (the address to send to).
    QString routeFile(const QString& route) const;
    // Forgets every route: all of them answer 404.
    void clearRoutes();
    // Every connection and request the server saw, oldest first.
    QList<QJsonObject> events() const;
    void clearEvents();

private:
    QProcess process_;
    QString site_;
    int port_ = 0;
    QSslConfiguration tls_;
};
