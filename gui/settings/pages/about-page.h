// The about page: the product mark, the appeal to support it, the contacts,
// the version with its copy button, the update check and privacy links, and
// the icon set's licence notice. It keeps no state.
#pragma once

#include <QPixmap>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
struct PreferencePorts;

class AboutPage : public QWidget
{
    Q_OBJECT
public:
    explicit AboutPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    QFrame* websiteRow() const { return website; }
    QToolButton* copyButton() const { return copy; }
    QPushButton* updatesButton() const { return updates; }
    QPushButton* privacyButton() const { return privacy; }
    QLabel* licenceLabel() const { return licence; }

    // The version text onto the clipboard, and the accented toast.
    void onVersionCopyClicked();

    // The product mark: the shield on the accent tile.
    static QPixmap brandPixmap(int size);
    static QPushButton* linkButton(const QString& text);

signals:
    void updateCheckRequested();

private:
    QWidget* buildSections();
    QFrame* buildWebsiteRow();
    QWidget* buildVersionRow();

    const PreferencePorts& ports;
    QFrame* website = nullptr;
    QToolButton* copy = nullptr;
    QPushButton* updates = nullptr;
    QPushButton* privacy = nullptr;
    QLabel* licence = nullptr;
};
