#include "gui/monitoring/health-model.h"

#include "gui/base/text-translation.h"
#include "gui/monitoring/health-clock.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString kBaselineGroup = QStringLiteral("healthBaseline");

} // namespace

HealthModel::HealthModel(ServiceHistoryStore* svcHistory, NetworkHistoryStore* netHistory,
                         IdentitySource identity)
    : svcHistory_(svcHistory), netHistory_(netHistory), identity_(std::move(identity))
{
}

void HealthModel::initHealthServices()
{
    if (services_.isEmpty()) services_ = defaultHealthServices();
}

QList<ServiceProbeTarget> HealthModel::probeTargets()
{
    initHealthServices();
    QList<ServiceProbeTarget> targets;
    for (const HealthService& s : services_)
        targets.append({s.host, s.port});
    return targets;
}

bool HealthModel::recording(bool tunnelUp)
{
    return tunnelUp && !QSettings().value(QStringLiteral("proxyOnly"), false).toBool();
}

QString HealthModel::serverKey(const QString& currentConfigPath)
{
    return currentConfigPath.isEmpty() ? QStringLiteral("default") : currentConfigPath;
}

void HealthModel::onServicesProbed(const QList<int>& results, bool tunnelUp, const QString& currentConfigPath)
{
    const bool record = recording(tunnelUp);
    const QString key = serverKey(currentConfigPath);
    const qsizetype n = qMin(results.size(), services_.size());
    for (qsizetype i = 0; i < n; ++i)
        countResult(services_[i], results[i], key, record);
    if (!record) return;
    svcHistory_->save();
    recordNetSample(results);
}

void HealthModel::countResult(HealthService& s, int r, const QString& key, bool record)
{
    const int prev = s.lastMs;
    s.lastMs = r;
    s.total += 1;
    if (r >= 0) s.ok += 1;
    s.history.append(r);
    if (s.history.size() > kHistoryLength) s.history.removeFirst();
    if (s.baselineKey != key) {
        s.baselineKey = key;
        s.baseline = -1;
        s.baselineSamples.clear();
    }
    if (!record) return;
    if (s.baseline < 0) {
        QSettings settings;
        settings.beginGroup(kBaselineGroup);
        const QString stored = key + QLatin1Char('/') + s.host;
        const int known = settings.value(stored, -1).toInt();
        if (known >= 0) {
            s.baseline = known;
        } else if (r >= 0) {
            s.baselineSamples.append(r);
            if (s.baselineSamples.size() >= kBaselineSamples) {
                QList<int> sorted = s.baselineSamples;
                std::sort(sorted.begin(), sorted.end());
                s.baseline = sorted.at(1);
                settings.setValue(stored, s.baseline);
            }
        }
    }
    svcHistory_->record(s.host, prev, r, HealthClock::now());
}

void HealthModel::recordNetSample(const QList<int>& results)
{
    qint64 sum = 0;
    int okCount = 0;
    for (int r : results) {
        if (r < 0) continue;
        sum += r;
        ++okCount;
    }
    const int avg = okCount ? int(sum / okCount) : -1;
    const NetworkIdentity identity = identity_();
    if (identity.id.isEmpty()) return;
    noteNetwork(identity);
    netHistory_->record(identity.id, currentNetLabel_, identity.wifi, HealthClock::now().toSecsSinceEpoch(),
                        okCount, int(results.size()), avg);
}

void HealthModel::resetHealthBaseline()
{
    QSettings().remove(kBaselineGroup);
    for (HealthService& s : services_) {
        s.baseline = -1;
        s.baselineSamples.clear();
    }
}

QString HealthModel::resetToastText()
{
    return t("Baseline reset — re-measuring", "Эталон сброшен — замеряем заново");
}

void HealthModel::noteNetwork(const NetworkIdentity& identity)
{
    if (identity.id.isEmpty()) return;
    currentNetId_ = identity.id;
    currentNetLabel_ = networkDisplayLabel(identity);
}

void HealthModel::noteNetworkId(const NetworkIdentity& identity)
{
    if (!identity.id.isEmpty()) currentNetId_ = identity.id;
}

HealthPageFigures HealthModel::refreshHealthTexts(bool tunnelUp)
{
    const HealthPageFigures figures = healthPageFigures(services_, recording(tunnelUp));
    for (qsizetype i = 0; i < services_.size(); ++i) {
        const HealthRowFigures& row = figures.rows.at(i);
        HealthService& s = services_[i];
        s.msText = row.msText;
        s.msCol = row.msCol;
        s.baseText = row.baseText;
        s.baseCol = row.baseCol;
        s.upText = row.upText;
    }
    healthSummaryText_ = figures.summary;
    noteNetwork(identity_());
    healthNetText_ = healthNetLine(currentNetId_, currentNetLabel_);
    healthBaseText_ = figures.baseText;
    healthBaseColour_ = figures.baseColour;
    return figures;
}

UptimeFigures HealthModel::uptimeFigures(const QDateTime& now)
{
    svcHistory_->load();
    initHealthServices();
    for (const HealthService& s : services_)
        svcHistory_->entry(s.host);
    return ::uptimeFigures(services_, svcHistory_->histories(), now);
}

NetworkFigures HealthModel::networkFigures(const QDateTime& now)
{
    netHistory_->load();
    noteNetwork(identity_());
    return ::networkFigures(netHistory_->networks(), currentNetId_, currentNetLabel_, now);
}

QualityFigures HealthModel::qualityFigures(QualityInputs server, const QDateTime& now)
{
    svcHistory_->load();
    netHistory_->load();
    initHealthServices();
    server.services = services_;
    server.history = svcHistory_->histories();
    server.networkCount = int(netHistory_->networks().size());
    return ::qualityFigures(server, now);
}
