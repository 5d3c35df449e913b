// Stand-ins for the ports the window plugs into ConnectionController.
#pragma once

#include "gui/connection/connection-ports.h"

#include <QList>
#include <QPair>

namespace OrvoTest {

class FakeSender : public ControlSender
{
public:
    bool connected = true;
    QList<QPair<QJsonObject, int>> activates;
    int deactivates = 0;
    int statusRequests = 0;

    bool pipeConnected() const override { return connected; }
    void sendActivate(const QJsonObject& profile, int attempt) override
    {
        // Recorded even when connected is false, unlike the two calls below, so an activate sent
        // without a look at the pipe shows up in the list.
        activates.append({profile, attempt});
    }
    void sendDeactivate() override
    {
        if (connected) ++deactivates;
    }
    void requestStatus() override
    {
        if (connected) ++statusRequests;
    }
};

class FakeService : public ServiceStarter
{
public:
    bool running = true;
    // Refusal is the default, which leads the controller on to startElevated().
    bool startAccepted = false;
    int runningQueries = 0;
    int starts = 0;
    int elevatedStarts = 0;

    bool serviceRunning() override
    {
        ++runningQueries;
        return running;
    }
    bool startService() override
    {
        ++starts;
        return startAccepted;
    }
    void startElevated() override { ++elevatedStarts; }
};

class FakeQuestions : public QuestionAsker
{
public:
    QString text;
    int timeoutMs = 0;
    int asked = 0;
    std::function<void()> yes;
    std::function<void()> no;

    void ask(const QString& t, int timeout, std::function<void()> y, std::function<void()> n) override
    {
        // A new question replaces the last one. The callbacks stay after they run and are empty
        // until the first ask(), when calling one would throw.
        text = t;
        timeoutMs = timeout;
        ++asked;
        yes = std::move(y);
        no = std::move(n);
    }
};

struct ShownToast
{
    QString text;
    int ms = 0;
    bool error = false;
};

class FakeToasts : public ToastSink
{
public:
    QList<ShownToast> shown;
    void showToast(const QString& text, int ms, bool error) override { shown.append({text, ms, error}); }
    // QList::last() must not be called on an empty list, hence the check.
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

class FakeLatency : public LatencyBook
{
public:
    QHash<QString, int> latencies;
    CurrentServerProbe probe;
    int serverProbes = 0;
    int currentProbes = 0;

    QHash<QString, int> serverLatencies() const override { return latencies; }
    CurrentServerProbe currentProbe() const override { return probe; }
    void probeServers() override { ++serverProbes; }
    void probeCurrent() override { ++currentProbes; }
};

class FakeClock : public ConnectionClock
{
public:
    QDateTime at = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    QDateTime now() const override { return at; }
};

} // namespace OrvoTest
