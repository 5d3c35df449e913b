// The theme page: dark, light and the desktop's choice, the stored theme
// checked. Another theme stores "theme" and restarts the interface; the
// checked one does nothing.
#pragma once

#include <QList>
#include <QWidget>

class QFrame;
struct PreferencePorts;

class ThemePage : public QWidget
{
    Q_OBJECT
public:
    explicit ThemePage(const PreferencePorts& ports, QWidget* parent = nullptr);

    QList<QFrame*> rows() const;
    QStringList values() const { return rowValues; }

private:
    const PreferencePorts& ports;
    QStringList rowValues;
    QList<QFrame*> rowFrames;
};
