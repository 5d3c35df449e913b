/*
 * Takes a new subscription's address and lists the stored ones, turning clicks into signals for
 * the window. The constructor stacks the input block, the auto-update row and a container whose
 * layout setRows() empties and refills. buildRow() records each row's Update button and address in
 * two parallel lists, and showFetches() walks them to disable the buttons of addresses being
 * fetched. A rebuild makes new, enabled buttons, so while fetches run setRows() has to be followed
 * by showFetches().
 */
#include "gui/profiles/pages/subscriptions-page.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/profiles/pages/fetch-progress-strip.h"
#include "gui/profiles/pages/page-helpers.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/page-scaffold.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/row-builders.h"
#include "gui/widgets/toggle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char kRowButtonStyle[] = "QToolButton{background:transparent;border:none;border-radius:12px;}"
                               "QToolButton:hover{background-color:rgba(250,250,250,20);}";

QToolButton* rowButton(int icon, const QString& tip)
{
    // Made without a parent, like the texts below: the row's layout hands both to the row widget,
    // which then owns them.
    auto* button = new QToolButton;
    QIcon glyph(makeIcon(icon, tc(QColor(0xE4, 0xE4, 0xE7)), 52));
    // Dimmed while its subscription is being fetched.
    glyph.addPixmap(makeIcon(icon, tc(QColor(0x55, 0x55, 0x5A)), 52), QIcon::Disabled);
    // The button picks the icon's Disabled pixmap by itself after setEnabled(false), so
    // showFetches() swaps no icons.
    button->setIcon(glyph);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    button->setStyleSheet(themed(QString::fromLatin1(kRowButtonStyle)));
    return button;
}

QWidget* rowTexts(const SubscriptionListRow& row)
{
    auto* column = new QWidget;
    column->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    auto* title = new QLabel(row.name);
    title->setFont(refFont(15, 600, 0));
    title->setStyleSheet(themed(QStringLiteral("color:#E4E4E7;background:transparent;border:none;")));
    box->addWidget(title);
    auto* detail = new QLabel(row.detail);
    detail->setStyleSheet(
        themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;font-size:12px;")));
    box->addWidget(detail);
    return column;
}

} // namespace

SubscriptionsPage::SubscriptionsPage(const ToolkitHost& host, bool autoUpdate, QWidget* parent)
    : QWidget(parent)
{
    auto* body = new QWidget;
    auto* bodyBox = new QVBoxLayout(body);
    bodyBox->setContentsMargins(0, 0, 0, 0);
    bodyBox->setSpacing(0);
    bodyBox->addWidget(buildInput());
    bodyBox->addWidget(buildAutoUpdateRow(host, autoUpdate));
    // The rows get a container of their own, so that clearing their layout cannot touch the input
    // block or the switch above.
    auto* container = new QWidget;
    list = new QVBoxLayout(container);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    bodyBox->addWidget(container);
    // Takes the spare height, so that a short list stays at the top instead of spreading out.
    bodyBox->addStretch(1);
    // Shows the empty-list line until the window hands over rows. It fills `list`, so it must come
    // after that layout is made.
    setRows({});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildSubPage(host, t("Subscriptions", "Подписки"), body, nullptr, 10, 6, 4, nullptr,
                                   nullptr, nullptr));
}

QWidget* SubscriptionsPage::buildInput()
{
    auto* block = new QWidget;
    auto* box = new QVBoxLayout(block);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(8);
    url = formField(t("Subscription URL (https://…)", "URL подписки (https://…)"));
    name = formField(t("Name (optional)", "Имя (необязательно)"));
    add = new QPushButton(t("Add subscription", "Добавить подписку"));
    add->setObjectName(QStringLiteral("primaryPill"));
    add->setFixedHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QPushButton::clicked, this, &SubscriptionsPage::onAddClicked);
    // Return in the address field does what the button does; in the name field it is not
    // connected.
    connect(url, &QLineEdit::returnPressed, this, &SubscriptionsPage::onAddClicked);
    strip = new FetchProgressStrip;
    // The casts give the braces one element type: a range-for cannot deduce it from different
    // pointer types.
    for (QWidget* w : {static_cast<QWidget*>(url), static_cast<QWidget*>(name), static_cast<QWidget*>(add),
                       static_cast<QWidget*>(strip)})
        box->addWidget(w);
    return block;
}

// A click anywhere on the row flips the switch once: the switch leaves its
// own clicks to the row.
QFrame* SubscriptionsPage::buildAutoUpdateRow(const ToolkitHost& host, bool autoUpdate)
{
    autoToggle = new Toggle;
    autoToggle->interactive = false;
    autoToggle->setCheckedSilently(autoUpdate);
    // Set only after the stored value is in, so that building the page emits no autoUpdateChanged.
    autoToggle->onToggled = [this](bool on) { emit autoUpdateChanged(on); };
    autoRow = makeRow(
        host, QPixmap(), t("Auto-update subscriptions", "Автообновление подписок"),
        t("Refresh server lists every 6 hours", "Обновлять списки серверов каждые 6 часов"), autoToggle,
        [this] {
            // The click lands on the row, not on the switch, so a disabled switch has to be
            // checked for here; otherwise the row would still flip it.
            if (autoToggle->isEnabled()) autoToggle->setChecked(!autoToggle->isChecked());
        },
        tc(QColor(0xE4, 0xE4, 0xE7)));
    return autoRow;
}

void SubscriptionsPage::onAddClicked()
{
    // Both texts are copied before the fields are cleared, and the signal goes out last. A
    // receiver thus finds the fields empty and may fill them again without losing what it wrote.
    // Only blankness is tested here, not whether the text is a valid address.
    const QString address = url->text().trimmed();
    if (address.isEmpty()) return;
    const QString label = name->text().trimmed();
    // Cleared at once: what the fetch brings is told by its own toasts.
    url->clear();
    name->clear();
    emit addRequested(address, label);
}

void SubscriptionsPage::setRows(const QList<SubscriptionListRow>& rows)
{
    clearLayout(list);
    // Emptied together with the layout, and before the early return for an empty list: `updates`
    // holds bare pointers to the old rows' buttons, which showFetches() must not meet again.
    updates.clear();
    updateUrls.clear();
    if (rows.isEmpty()) {
        auto* none =
            new QLabel(t("No subscriptions yet. Add one above.", "Подписок пока нет. Добавьте выше."));
        none->setWordWrap(true);
        none->setContentsMargins(16, 10, 16, 10); // in line with the rows' texts
        none->setStyleSheet(
            themed(QStringLiteral("color:#A1A1AA;background:transparent;border:none;font-size:13px;")));
        list->addWidget(none);
        return;
    }
    for (const SubscriptionListRow& row : rows)
        list->addWidget(buildRow(row));
}

QWidget* SubscriptionsPage::buildRow(const SubscriptionListRow& row)
{
    auto* widget = new QWidget;
    auto* box = new QHBoxLayout(widget);
    box->setContentsMargins(16, 10, 16, 10);
    box->setSpacing(8);
    // The stretch gives the texts all the spare width, which keeps the two buttons at the right
    // edge in each row.
    box->addWidget(rowTexts(row), 1);
    QToolButton* update = rowButton(IconDownload, t("Update", "Обновить"));
    // `row` is captured as a copy: the reference belongs to the caller's list, which may be gone
    // by the time of the click.
    connect(update, &QToolButton::clicked, this, [this, row] { emit updateRequested(row.url, row.name); });
    box->addWidget(update);
    QToolButton* remove = rowButton(IconTrash, t("Delete", "Удалить"));
    // Deleting goes by the stored id, where updating goes by the address.
    connect(remove, &QToolButton::clicked, this, [this, row] { emit deleteRequested(row.id, row.name); });
    box->addWidget(remove);
    // The two appends belong together: showFetches() reads the address at the button's index, so a
    // missing entry would pair buttons with the wrong rows or run past the end.
    updates << update;
    updateUrls << row.url;
    return widget;
}

void SubscriptionsPage::showFetches(const SubscriptionFetches& fetches)
{
    strip->showFetches(fetches);
    // Each button is set on every call, so one whose fetch has ended is enabled again. Rows
    // sharing an address change together: with addresses A, B, A and A being fetched, buttons 0
    // and 2 are off and 1 is on.
    for (int i = 0; i < updates.size(); ++i)
        updates.at(i)->setEnabled(!fetches.isFetching(updateUrls.at(i)));
}
