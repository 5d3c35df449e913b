// How the log clearing reaches the service: the window's pipe client sends
// "cleanlogs", and says why when it cannot.
#pragma once

#include "gui/base/ipc-client.h"
#include "gui/shell/log-cleaner.h"

class IpcLogSender : public ServiceLogSender
{
public:
    explicit IpcLogSender(IpcClient& client) : client(client) {}
    bool sendCleanLogs(QString* error) override { return client.cleanLogs(error); }

private:
    IpcClient& client;
};
