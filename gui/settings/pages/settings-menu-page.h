// The Settings menu: eight rows in three groups, each opening a page, the last
// closing the program (a tunnel stays with the service). The News row's
// subtitle is the news badge.
#pragma once

#include <QHash>
#include <QWidget>

class QFrame;
class QLabel;
struct PreferencePorts;

class SettingsMenuPage : public QWidget
{
    Q_OBJECT
public:
    // `languageCode`: the language the interface runs in.
    SettingsMenuPage(const PreferencePorts& ports, const QString& languageCode, QWidget* parent = nullptr);

    void setNewsBadge(const QString& text);
    QLabel* newsBadgeLabel() const { return badge; }
    QFrame* row(const QString& id) const { return rows.value(id); }
    QStringList rowIds() const { return order; }

signals:
    void pageRequested(int page);
    void closeRequested();

private:
    QWidget* scaffoldSettingsPage(QWidget* content);

    const PreferencePorts& ports;
    QLabel* badge = nullptr;
    QStringList order;
    QHash<QString, QFrame*> rows;
};
