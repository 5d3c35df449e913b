#include "gui/app/gallery-samples.h"

#include "gui/monitoring/history-file.h"
#include "gui/monitoring/service-history.h"
#include "gui/profiles/import-pipeline.h"
#include "gui/profiles/server-store.h"
#include "gui/profiles/subscription-file.h"
#include "gui/settings/news-feed.h"
#include "gui/settings/news-item.h"
#include "gui/settings/site-split-store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSettings>

namespace {

// Documentation addresses and example names only.
const char kOwg[] = "[Interface]\n"
                    "PrivateKey = cHJpdmF0ZWtleXByaXZhdGVrZXlwcml2YXRla2V5MTI=\n"
                    "Address = 10.8.2.5/32\n"
                    "DNS = 1.1.1.1\n"
                    "Jc = 4\nJmin = 40\nJmax = 70\nS1 = 15\nS2 = 92\nH1 = 1\nH2 = 2\nH3 = 3\nH4 = 4\n\n"
                    "[Peer]\n"
                    "PublicKey = c2VydmVycHVia2V5c2VydmVycHVia2V5c2VydmVyMTI=\n"
                    "AllowedIPs = 0.0.0.0/0\n"
                    "Endpoint = 203.0.113.10:51820\n";
const char kWireGuard[] = "[Interface]\n"
                          "PrivateKey = cHJpdmF0ZWtleXByaXZhdGVrZXlwcml2YXRla2V5MTM=\n"
                          "Address = 10.8.3.7/32\n"
                          "DNS = 9.9.9.9\n\n"
                          "[Peer]\n"
                          "PublicKey = c2VydmVycHVia2V5c2VydmVycHVia2V5c2VydmVyMTM=\n"
                          "AllowedIPs = 0.0.0.0/0\n"
                          "Endpoint = 203.0.113.20:51820\n";
const char kVlessReality[] =
    "vless://0f6e1c5e-8d3a-4c4b-9a55-1f2e3d4c5b6a@198.51.100.30:443?type=tcp&security=reality"
    "&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&sni=www.example.org"
    "&fp=chrome&flow=xtls-rprx-vision#Amsterdam%20Reality";
const char kVlessTls[] =
    "vless://1a2b3c4d-5e6f-4a1b-8c2d-3e4f5a6b7c8d@vpn.example.net:443?type=tcp&security=tls"
    "&sni=vpn.example.net&fp=chrome#Frankfurt%20TLS";
const char kTrojan[] =
    "trojan://secret-pass@198.51.100.40:443?security=tls&sni=cdn.example.com#Trojan%20Paris";
const char kShadowsocks[] =
    "ss://Y2hhY2hhMjAtaWV0Zi1wb2x5MTMwNTpzc3Bhc3M@198.51.100.50:8388#Shadowsocks%20Oslo";
const char kHysteria[] = "hysteria2://hypass@198.51.100.60:8443?sni=hy.example.org&obfs=salamander"
                         "&obfs-password=obfspass#Hysteria%20Tokyo";
const char kOpenVpn[] =
    "client\ndev tun\nproto udp\nremote 203.0.113.70 1194\n"
    "<ca>\n-----BEGIN CERTIFICATE-----\nMIIBsample\n-----END CERTIFICATE-----\n</ca>\n"
    "<cert>\n-----BEGIN CERTIFICATE-----\nMIIBclient\n-----END CERTIFICATE-----\n</cert>\n"
    "<key>\n-----BEGIN PRIVATE KEY-----\nMIIBkey\n-----END PRIVATE KEY-----\n</key>\n";

bool storeServer(ServerStore& store, const QString& text, QStringList* paths, QString* error)
{
    QJsonObject profile;
    QString why;
    const bool parsed = text.contains(QLatin1Char('\n')) ? parseConfigContent(text, profile, why)
                                                         : parseConfig(text, profile, why);
    if (!parsed) {
        *error = QStringLiteral("sample not parsed: %1").arg(why);
        return false;
    }
    const QString path = store.storeImported(profile, false, &why);
    if (path.isEmpty()) {
        *error = QStringLiteral("sample not stored: %1").arg(why);
        return false;
    }
    paths->append(path);
    return true;
}

bool storeSubscription(const QStringList& paths, QString* error)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject record{{"id", "sample"},
                             {"url", "https://sub.example.org/orvo/sample"},
                             {"name", "Example VPN"},
                             {"lastUpdate", double(now)},
                             {"expire", double(now / 1000 + 30 * 86400)},
                             {"total", 100.0 * (1 << 30)},
                             {"upload", 1.5 * (1 << 30)},
                             {"download", 12.25 * (1 << 30)},
                             {"serverPaths", QJsonArray::fromStringList(paths)}};
    return saveSubscriptions(QJsonArray{record}, error);
}

bool storeNews(QString* error)
{
    NewsFeed feed;
    feed.load(); // the welcome item
    QJsonArray array;
    for (const NewsItem& item : feed.items())
        array.append(item.toJson());
    const QDateTime now = QDateTime::currentDateTime().addMSecs(-QTime::currentTime().msec());
    const std::pair<const char*, const char*> samples[] = {
        {"New servers in Tokyo", "Two new <b>Hysteria</b> servers are ready for you."},
        {"Maintenance on Sunday", "Frankfurt is down for ten minutes at 03:00 UTC."}};
    int age = 1;
    for (const auto& [title, text] : samples) {
        NewsItem item;
        item.title = QString::fromUtf8(title);
        item.text = QString::fromUtf8(text);
        item.date = now.addDays(-age++);
        array.append(item.toJson());
    }
    QDir().mkpath(QFileInfo(feed.filePath()).absolutePath());
    QSaveFile file(feed.filePath());
    if (file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(array).toJson()) >= 0 && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// A week of probes of every service, one of them with two drops.
bool storeHealthHistory(QString* error)
{
    const char* const hosts[] = {"www.youtube.com", "www.google.com",    "telegram.org",      "claude.ai",
                                 "www.notion.so",   "www.instagram.com", "www.wikipedia.org", "1.1.1.1"};
    const QDate today = QDate::currentDate();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QJsonObject services;
    int shift = 0;
    for (const char* host : hosts) {
        QJsonArray days;
        for (int back = 6; back >= 0; --back) {
            const int total = 120;
            const int ok = total - (back + shift) % 4 * 3;
            days.append(QJsonObject{{"day", today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd"))},
                                    {"ok", ok},
                                    {"total", total},
                                    {"msSum", double(ok * (40 + 9 * shift))},
                                    {"msCount", ok}});
        }
        QJsonArray drops;
        if (shift == 2) {
            drops.append(QJsonObject{{"start", double(now - 86400)}, {"end", double(now - 86400 + 95)}});
            drops.append(QJsonObject{{"start", double(now - 3600)}, {"end", double(now - 3600 + 12)}});
        }
        services.insert(QString::fromLatin1(host), QJsonObject{{"days", days}, {"drops", drops}});
        ++shift;
    }
    if (HistoryFile::write(svcHistoryPath(), QStringLiteral("services"), services)) return true;
    *error = QStringLiteral("health history not written");
    return false;
}

} // namespace

bool GallerySamples::seed(QString* error)
{
    QSettings settings;
    ServerStore store(&settings);
    QStringList paths;
    for (const char* text :
         {kOwg, kWireGuard, kVlessReality, kVlessTls, kTrojan, kShadowsocks, kHysteria, kOpenVpn})
        if (!storeServer(store, QString::fromUtf8(text), &paths, error)) return false;
    settings.setValue(QStringLiteral("lastConfig"), paths.first());
    settings.sync();
    SiteSplitStore::writeSites({QStringLiteral("example.com"), QStringLiteral("example.net")});
    return storeSubscription(paths.mid(paths.size() - 2), error) && storeNews(error) &&
           storeHealthHistory(error);
}
