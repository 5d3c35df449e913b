// Shared by the health page tests: private user folders with two history
// stores and a health model on a fixed network, the fonts from the build,
// and readers for what the pages show (label texts and their sheet colours).
#pragma once

#include "gui/monitoring/health-model.h"
#include "tests/gui/monitoring/health-fixtures.h"
#include "tests/gui/widgets/recording-host.h"
#include "tests/gui/widgets/widget-test-support.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace PageFixture {

// The colour of a label's literal sheet, "#RRGGBB" in capitals; empty without one.
inline QString colourOf(const QWidget* label)
{
    static const QRegularExpression colour(QStringLiteral("color:\\s*(#[0-9A-Fa-f]{6})"));
    return colour.match(label->styleSheet()).captured(1).toUpper();
}

// The widgets of a layout's items, in order (spacers and stretches left out).
inline QList<QWidget*> widgetsOf(const QLayout* layout)
{
    QList<QWidget*> out;
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget* w = layout->itemAt(i)->widget()) out << w;
    }
    return out;
}

// The widget of item `index` of a row's layout, as the chart type the row
// put there (the charts have no meta-object of their own to find them by).
template <typename T> T* itemOf(const QWidget* row, int index)
{
    return static_cast<T*>(row->layout()->itemAt(index)->widget());
}

// Every label below `widget`, in the order they were added.
inline QList<QLabel*> labelsIn(const QWidget* widget)
{
    return widget->findChildren<QLabel*>();
}

inline QStringList textsOf(const QList<QLabel*>& labels)
{
    QStringList out;
    for (const QLabel* l : labels)
        out << l->text();
    return out;
}

// Before the first settings object: the folders, the names, the fonts.
inline void prepare(const QTemporaryDir& home)
{
    OrvoTest::isolateUserFolders(home);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVO"));
    QCoreApplication::setApplicationName(QStringLiteral("orvo-gui"));
    QVERIFY(WidgetTest::loadFonts());
}

// A model over empty stores in `home`, on the network `network` (changeable),
// at the fixture's noon.
struct Health
{
    explicit Health(const QTemporaryDir& home)
    {
        QSettings().clear();
        QFile::remove(home.filePath(QStringLiteral("svc.json")));
        QFile::remove(home.filePath(QStringLiteral("net.json")));
        svc = std::make_unique<ServiceHistoryStore>(home.filePath(QStringLiteral("svc.json")));
        net = std::make_unique<NetworkHistoryStore>(home.filePath(QStringLiteral("net.json")));
        model = std::make_unique<HealthModel>(svc.get(), net.get(), [this] { return network; });
        model->initHealthServices();
    }
    HealthFixture::FixedClock clock;
    NetworkIdentity network{QStringLiteral("eth:192.0.2.1"), QStringLiteral("192.0.2.1"), false};
    std::unique_ptr<ServiceHistoryStore> svc;
    std::unique_ptr<NetworkHistoryStore> net;
    std::unique_ptr<HealthModel> model;
};

} // namespace PageFixture
