#include "gui/settings/pages/connection-hub-page.h"

#include "gui/settings/connection-hub.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/toggle.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

ConnectionHubPage::ConnectionHubPage(const PreferencePorts& ports, bool simpleMode, int socksPort,
                                     QWidget* parent)
    : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    auto* card = new LuxSheet;
    vbox(body, 6, 6, 6, 6)->addWidget(card, 1);
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    for (const RowSpec& spec : ConnectionHub::rows(simpleMode, socksPort)) {
        std::function<void()> open;
        if (spec.page >= 0) {
            const int page = spec.page;
            open = spec.splitLock ? std::function<void()>([this, page] { emit splitPageRequested(page); })
                                  : std::function<void()>([this, page] { emit pageRequested(page); });
        }
        const SpecRow made = makeSpecRow(ports.host, spec, open, SwitchClick::Row);
        if (made.toggle) {
            const QString key = spec.settingKey;
            made.toggle->onToggled = [this, key](bool on) { onSwitch(key, on); };
            toggles.insert(key, made.toggle);
        }
        order << spec.id;
        rows.insert(spec.id, made.row);
        subtitles.insert(spec.id, made.subtitle);
        cardBox->addWidget(made.row);
    }
    cardBox->addStretch(1);
    fill(this, buildSubPage(ports.host, ConnectionHub::title(), body, nullptr, 10, 6, 4, nullptr, nullptr,
                            nullptr));
}

void ConnectionHubPage::onSwitch(const QString& key, bool on)
{
    const ConnectionHub::Switched switched = ConnectionHub::onSwitch(key, on, ports.isTunnelUp());
    if (QLabel* subtitle = subtitles.value(key); subtitle && !switched.subtitle.isEmpty())
        subtitle->setText(switched.subtitle);
    ports.showToast(switched.toast, ConnectionHub::kToastMs);
}

void ConnectionHubPage::showSocksPort(int port)
{
    if (QLabel* subtitle = subtitles.value(QStringLiteral("proxyOnly")))
        subtitle->setText(ConnectionHub::proxyOnlySubtitle(port));
}
