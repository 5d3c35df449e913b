#include "gui/connection/pages/nav-bar.h"

#include "gui/base/text-translation.h"
#include "gui/base/theme-engine.h"
#include "gui/base/theme-palette.h"
#include "gui/widgets/icon-catalogue.h"
#include "gui/widgets/lux-indicator.h"
#include "gui/widgets/paint-helpers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPixmap>

#include <algorithm>

NavTab::NavTab(const QString& label, int icon, QWidget* parent) : QToolButton(parent), glyph(icon)
{
    setText(label.toUpper());
    setFont(refFont(10, 600, 1.2));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(22, 22));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setStyleSheet(
        themed(QStringLiteral("QToolButton{background:transparent;border:none;color:@textSecondary@;"
                              "padding-top:7px;}QToolButton:hover{color:#E4E4E7;}"
                              "QToolButton[orvoActive=\"true\"]{color:#FAFAFA;}")));
    // A blank of the icon's size keeps the tab's size hint until the icon is drawn.
    QPixmap blank(52, 52);
    blank.fill(Qt::transparent);
    setIcon(QIcon(blank));
}

// The navigation lights a tab through its property; the icon follows here.
bool NavTab::event(QEvent* event)
{
    // Drawn at the first show, or at a paint without one (a grab of a hidden tab).
    if ((event->type() == QEvent::Show || event->type() == QEvent::Paint) && restingIconPending) {
        restingIconPending = false;
        setIcon(QIcon(makeIcon(glyph, tc(QColor(161, 161, 170)), 52)));
    }
    const bool handled = QToolButton::event(event);
    if (event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "orvoActive")
        paintIcon();
    return handled;
}

void NavTab::paintIcon()
{
    restingIconPending = false;
    const QColor colour =
        isLit() ? QColor(QString::fromLatin1(activePalette->accentLight)) : tc(QColor(180, 180, 182));
    setIcon(QIcon(makeIcon(glyph, colour, 52)));
}

NavBar::NavBar(const std::array<int, kTabs>& pages, const std::array<int, kTabs>& icons, bool withShare,
               QWidget* parent)
    : NavBarCanvas(parent)
{
    setObjectName(QStringLiteral("bottomNav"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < kTabs; ++i) {
        if (i == 1 && !withShare) continue;
        tabs[i] = new NavTab(tabLabel(i), icons[i], this);
        const int page = pages[i];
        connect(tabs[i], &QToolButton::clicked, this, [this, page] {
            if (onTab) onTab(page);
        });
        row->addWidget(tabs[i], 1);
    }
    marker = new LuxIndicator(this);
    marker->setFixedSize(std::max(1, width() / tabCount()), 6);
    marker->move(0, 0);
    marker->raise();
}

int NavBar::tabCount() const
{
    return int(std::count_if(tabs.begin(), tabs.end(), [](NavTab* tab) { return tab != nullptr; }));
}

QString NavBar::tabLabel(int index)
{
    switch (index) {
    case 0:
        return t("Home", "Главная");
    case 1: {
        const QString translated = QCoreApplication::translate(kTranslationContext, "Share", "tab");
        return translated != QLatin1String("Share") ? translated : t("Share", "Обмен");
    }
    case 2:
        return t("Settings", "Настройки");
    default:
        return t("Add", "Добавить");
    }
}

// The marker keeps to its tab when the bar changes width; the navigation
// moves it between tabs.
void NavBar::resizeEvent(QResizeEvent* event)
{
    NavBarCanvas::resizeEvent(event);
    const int count = tabCount();
    const int step = std::max(1, width() / std::max(1, count));
    const int oldStep = std::max(1, marker->width());
    const int index = std::clamp((marker->x() + oldStep / 2) / oldStep, 0, count - 1);
    marker->setFixedWidth(step);
    marker->move(index * step, 0);
    marker->raise();
}
