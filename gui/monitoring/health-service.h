// The eight foreign services the health monitor probes, with their running
// statistics since the program started and their baseline on the current
// server. The order is fixed: list index, probe result index and tile index agree.
#pragma once

#include <QList>
#include <QString>

struct HealthService
{
    QString label;
    QString host; // probe target, key of its history and baseline
    int port = 443;
    int lastMs = -2; // -2 never probed in this run, -1 failed
    int total = 0;
    int ok = 0;
    QList<int> history; // newest results, at most 40, oldest first
    int baseline = -1;  // ms on the server of `baselineKey`; -1 while none is known
    QList<int> baselineSamples;
    QString baselineKey;
    // Display texts of the last service health refresh.
    QString msText, msCol, baseText, baseCol, upText;
};

// YouTube, Google, Telegram, Claude, Notion, Instagram, Wikipedia, Cloudflare.
QList<HealthService> defaultHealthServices();
