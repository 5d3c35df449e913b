#include "gui/settings/pages/application-page.h"

#include "gui/base/theme-engine.h"
#include "gui/settings/application-prefs.h"
#include "gui/settings/pages/page-parts.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/settings/split-status.h"
#include "gui/widgets/lux-sheet.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toasts.h"
#include "gui/widgets/toggle.h"
#include "gui/widgets/widget-theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

using namespace PageParts;

ApplicationPage::ApplicationPage(const PreferencePorts& ports, const QString& languageCode, QWidget* parent)
    : QWidget(parent), ports(ports)
{
    auto* body = new QWidget;
    auto* card = new LuxSheet;
    vbox(body, 6, 6, 6, 6)->addWidget(card, 1);
    QVBoxLayout* cardBox = vbox(card, 0, 6, 0, 6);
    for (const RowSpec& spec : ApplicationPrefs::rows(languageCode)) {
        QFrame* made = nullptr;
        if (spec.id == QLatin1String("logging")) {
            made = buildLoggingRow(spec);
        } else if (spec.trailing == RowSpec::Trailing::Switch) {
            // Only the switch reacts to clicks: the row has no action.
            const SpecRow row = makeSpecRow(ports.host, spec, nullptr);
            const QString key = spec.settingKey;
            row.toggle->onToggled = [this, key](bool on) { onSwitch(key, on); };
            toggles.insert(key, row.toggle);
            made = row.row;
        } else {
            const int page = spec.page;
            made = makeSpecRow(ports.host, spec,
                               page >= 0 ? std::function<void()>([this, page] { emit pageRequested(page); })
                                         : std::function<void()>([this] { confirmResetAll(); }))
                       .row;
        }
        rows.insert(spec.id, made);
        cardBox->addWidget(made);
        if (spec.gapAfter) cardBox->addSpacing(10);
    }
    cardBox->addStretch(1);
    fill(this, buildSubPage(ports.host, ApplicationPrefs::title(), body, nullptr, 10, 6, 4, nullptr, nullptr,
                            nullptr));
}

QFrame* ApplicationPage::buildLoggingRow(const RowSpec& spec)
{
    auto* frame = new QFrame;
    frame->setStyleSheet(QStringLiteral("QFrame{background:transparent;border:none;}"));
    frame->setMinimumHeight(72);
    auto* box = new QHBoxLayout(frame);
    QLabel* chevron = chevronSlot();
    box->setContentsMargins(16, 8, 16 - chevronInset(chevron), 8);
    box->setSpacing(8);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addStretch(1);
    auto* title = new QLabel(spec.title);
    title->setFont(refFont(15, 600, 0));
    title->setStyleSheet(themed(QStringLiteral("background:transparent;border:none;color:#FAFAFA;")));
    column->addWidget(title);
    loggingStatus = new QLabel(spec.subtitle);
    loggingStatus->setFont(refFont(13, 500, 0));
    loggingStatus->setStyleSheet(themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;")));
    column->addWidget(loggingStatus);
    column->addStretch(1);
    box->addLayout(column, 1);
    box->addWidget(chevron);
    frame->setCursor(Qt::PointingHandCursor);
    if (ports.host.window) frame->installEventFilter(ports.host.window);
    const int page = spec.page;
    if (ports.host.addRowAction) ports.host.addRowAction(frame, [this, page] { emit pageRequested(page); });
    return frame;
}

void ApplicationPage::showLogging(bool enabled)
{
    if (loggingStatus) loggingStatus->setText(SplitStatus::enabledText(enabled));
}

void ApplicationPage::onSwitch(const QString& key, bool on)
{
    ApplicationPrefs::Ports prefs;
    prefs.elevated = ports.isElevated();
    prefs.restart = ports.restart;
    prefs.setAutostart = ports.setAutostart;
    const ApplicationPrefs::Switched switched = ApplicationPrefs::onSwitch(key, on, prefs);
    if (switched.revert) {
        if (Toggle* toggle = toggles.value(key)) toggle->setCheckedSilently(!on);
    }
    if (key == QLatin1String("autoLaunch")) {
        if (QFrame* row = startMinimizedRow()) setTreeEnabled(row, switched.startMinimizedEnabled);
    }
}

void ApplicationPage::confirmResetAll()
{
    showQuestion(
        ports.host, ApplicationPrefs::resetQuestion(), ApplicationPrefs::kResetQuestionMs,
        [this] { emit resetRequested(); }, nullptr);
}
