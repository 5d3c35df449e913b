/*
 * Builds the service list from a fixed table, in table order.
 */
#include "gui/monitoring/health-service.h"

QList<HealthService> defaultHealthServices()
{
    static const struct
    {
        const char* label;
        const char* host;
    } fixed[] = {
        {"YouTube", "www.youtube.com"},     {"Google", "www.google.com"},
        {"Telegram", "telegram.org"},       {"Claude", "claude.ai"},
        {"Notion", "www.notion.so"},        {"Instagram", "www.instagram.com"},
        {"Wikipedia", "www.wikipedia.org"}, {"Cloudflare", "1.1.1.1"},
    };
    QList<HealthService> services;
    // Only label and host are set; port 443, lastMs -2 and baseline -1 come from the struct's
    // defaults, so a new service counts as never probed.
    for (const auto& f : fixed) {
        HealthService s;
        s.label = QString::fromLatin1(f.label);
        s.host = QString::fromLatin1(f.host);
        services.append(s);
    }
    return services;
}
