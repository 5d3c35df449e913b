// What connection control needs from the rest of the interface, as small
// interfaces the window plugs its real objects into (the pipe client, the
// service starter, the question card, the toasts, the latency probes, the
// clock) and tests plug fakes into. Each is a handful of calls, no state.
#pragma once

#include "gui/profiles/server-store.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

// The interface's end of the control pipe.
class ControlSender
{
public:
    virtual ~ControlSender() = default;
    // The pipe's socket exists and is connected.
    virtual bool pipeConnected() const = 0;
    // One `activate` frame: the profile with "type" and "attempt" added.
    virtual void sendActivate(const QJsonObject& profile, int attempt) = 0;
    // {"type":"deactivate"} while the pipe is connected, else nothing.
    virtual void sendDeactivate() = 0;
    // {"type":"status"} while the pipe is connected, else nothing.
    virtual void requestStatus() = 0;
};

// Starting the service program.
class ServiceStarter
{
public:
    virtual ~ServiceStarter() = default;
    virtual bool serviceRunning() = 0;
    // True when the start request was accepted.
    virtual bool startService() = 0;
    // The elevated install-and-start; its outcome is not looked at.
    virtual void startElevated() = 0;
};

// A Yes/No card; an unanswered card closes after `timeoutMs` and runs `no`.
class QuestionAsker
{
public:
    virtual ~QuestionAsker() = default;
    virtual void ask(const QString& text, int timeoutMs, std::function<void()> yes,
                     std::function<void()> no) = 0;
};

class ToastSink
{
public:
    virtual ~ToastSink() = default;
    virtual void showToast(const QString& text, int durationMs, bool error) = 0;
};

// The latency probes: the all-servers probe that orders failover candidates
// and the current-server probe behind the dark-server test.
class LatencyBook
{
public:
    virtual ~LatencyBook() = default;
    // Server file path -> ms of the latest all-servers probe (-1 offline, -2 not measured).
    virtual QHash<QString, int> serverLatencies() const = 0;
    virtual CurrentServerProbe currentProbe() const = 0;
    virtual void probeServers() = 0;
    virtual void probeCurrent() = 0;
};

// Wall time, behind a seam so that tests can move it.
class ConnectionClock
{
public:
    virtual ~ConnectionClock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
};
