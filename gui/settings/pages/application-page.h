// The application page: the interface's own preferences, stored at once; the
// rows that open the language, theme and logging pages; and the reset of all
// settings (asked first, done by the window, which owns what it deletes).
#pragma once

#include "gui/settings/row-spec.h"

#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
class Toggle;
struct PreferencePorts;

class ApplicationPage : public QWidget
{
    Q_OBJECT
public:
    ApplicationPage(const PreferencePorts& ports, const QString& languageCode, QWidget* parent = nullptr);

    // The Logging row's status, which the logging page rewrites.
    QLabel* loggingStatusLabel() const { return loggingStatus; }
    void showLogging(bool enabled);

    QFrame* row(const QString& id) const { return rows.value(id); }
    Toggle* toggle(const QString& key) const { return toggles.value(key); }
    QFrame* startMinimizedRow() const { return rows.value(QStringLiteral("startMinimized")); }

    // Asks the reset question; Yes emits resetRequested.
    void confirmResetAll();

signals:
    void pageRequested(int page);
    void resetRequested();

private:
    QFrame* buildLoggingRow(const RowSpec& spec);
    void onSwitch(const QString& key, bool on);

    const PreferencePorts& ports;
    QLabel* loggingStatus = nullptr;
    QHash<QString, QFrame*> rows;
    QHash<QString, Toggle*> toggles;
};
