// A stand-in for the service's end of the control pipe, in the test's own
// process (so it runs as the test's account): every line any client sends,
// and frames sent to the client that spoke last.
#pragma once

#include "common/control-protocol.h"
#include "platform/local-pipe.h"

#include <QByteArrayList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

class FakePipeServer : public QObject
{
public:
    FakePipeServer() { connect(&server, &QLocalServer::newConnection, this, &FakePipeServer::accept); }
    static QString path() { return OrvoPlatform::LocalPipe::socketPath(OrvoProto::kControlPipe); }
    bool listen()
    {
        QLocalServer::removeServer(path());
        return server.listen(path());
    }
    void send(const QByteArray& bytes)
    {
        if (!current) return;
        current->write(bytes);
        current->flush();
    }
    void dropClient()
    {
        if (current) current->abort();
    }
    QByteArrayList lines() const
    {
        QByteArrayList all = received.split('\n');
        all.removeAll(QByteArray());
        return all;
    }

private:
    void accept()
    {
        while (QLocalSocket* client = server.nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                current = client;
                received += client->readAll();
            });
        }
    }

    QLocalServer server;
    QPointer<QLocalSocket> current;
    QByteArray received;
};
