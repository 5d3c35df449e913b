// The language page: English, Russian and one row per translation file beside
// the program, the running language checked. A choice stores "lang" and
// restarts the interface, also for the language already running.
#pragma once

#include <QList>
#include <QWidget>

class QFrame;
struct PreferencePorts;

class LanguagePage : public QWidget
{
    Q_OBJECT
public:
    // `appDir` holds the translations folder; `currentCode` is the running language.
    LanguagePage(const PreferencePorts& ports, const QString& appDir, const QString& currentCode,
                 QWidget* parent = nullptr);

    QList<QFrame*> rows() const;
    QStringList codes() const { return rowCodes; }

private:
    const PreferencePorts& ports;
    QStringList rowCodes;
    QList<QFrame*> rowFrames;
};
