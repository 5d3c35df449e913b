// What orvo-xrayhost hands v2ray: the client configuration with every
// outbound's sockets marked so the kill switch lets them out. v2ray (4.34)
// has no socket option that pins an interface; the backend's host route to
// the server steers those sockets (see the launcher's notes).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class XrayHostConfig
{
public:
    // False with the reason when the configuration is not JSON or asks for
    // what v2ray would silently drop to plain text (Reality). `warnings` gets
    // the settings v2ray ignores (the Vision flow, fragments).
    static bool prepare(const QByteArray& clientConfig, quint32 mark, QByteArray* v2rayConfig,
                        QStringList* warnings, QString* error);
};
