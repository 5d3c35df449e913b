// What the page tests share: a lone window with a recording toolkit host and
// the window's sheets, and preference ports whose dialogs answer from the test
// and whose toasts, boot-log lines and restarts are recorded.
#pragma once

#include "gui/base/theme-engine.h"
#include "gui/settings/pages/preference-ports.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/sheet-card.h"
#include "gui/widgets/toggle.h"
#include "tests/gui/settings/settings-store.h"
#include "tests/gui/widgets/recording-host.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>

struct PageRig
{
    struct Toast
    {
        QString text;
        int ms = 0;
        bool error = false;
        bool accent = false;
    };
    struct Restart
    {
        QStringList arguments;
        int delayMs = 0;
    };

    PageRig()
    {
        ports.host = rec.host;
        ports.sheets = sheets;
        ports.tunnelUp = [this] { return up; };
        ports.toast = [this](const QString& text, int ms, bool error, bool accent) {
            toasts.append({text, ms, error, accent});
        };
        ports.bootLog = [this](const QString& line) { bootLines.append(line); };
        ports.openFile = [this](const FileDialogSpec& spec) {
            dialogs.append(spec);
            return openAnswer;
        };
        ports.openExecutables = [this](const FileDialogSpec& spec) {
            dialogs.append(spec);
            return executablesAnswer;
        };
        ports.saveFile = [this](const FileDialogSpec& spec) {
            dialogs.append(spec);
            return saveAnswer;
        };
        ports.documentsDir = [] { return QStringLiteral("/home/user/Documents"); };
        ports.elevated = [this] { return elevated; };
        ports.restart = [this](const QStringList& arguments, int delay) {
            restarts.append({arguments, delay});
        };
        ports.setAutostart = [this](bool on) { autostart.append(on); };
        rec.window->show();
    }

    // `page` in the lone window, laid out at the window's size.
    void place(QWidget* page)
    {
        auto* box = new QVBoxLayout(rec.window.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(page);
        page->show();
        QApplication::processEvents();
    }

    QStringList toastTexts() const
    {
        QStringList out;
        for (const Toast& toast : toasts)
            out << toast.text;
        return out;
    }

    // The open general sheet's push button reading `text`; null when there is none.
    QPushButton* sheetButton(const QString& text) const
    {
        if (!sheets->sheetOverlay) return nullptr;
        for (QPushButton* button : sheets->sheetOverlay->findChildren<QPushButton*>()) {
            if (button->text() == text) return button;
            const auto* label = button->findChild<QLabel*>();
            if (label && label->text() == text) return button;
        }
        return nullptr;
    }

    RecordingHost rec;
    BottomSheets* sheets = new BottomSheets(rec.host);
    PreferencePorts ports;
    bool up = false;
    bool elevated = false;
    QString openAnswer;
    QString saveAnswer;
    QStringList executablesAnswer;
    QList<FileDialogSpec> dialogs;
    QList<Toast> toasts;
    QStringList bootLines;
    QList<Restart> restarts;
    QList<bool> autostart;
};

namespace PageTest {

// Inter from the build's fonts, so rows wrap alike on every machine.
inline void loadFonts()
{
    const QString dir = QStringLiteral(ORVO_BIN_DIR "/fonts");
    for (const QString& file : QDir(dir).entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(dir + QLatin1Char('/') + file);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QApplication::setFont(font);
}

// The texts of the title labels of the rows in `layout`, in order.
inline QStringList rowTitles(QBoxLayout* layout)
{
    QStringList titles;
    for (int i = 0; layout && i < layout->count(); ++i) {
        auto* row = qobject_cast<QFrame*>(layout->itemAt(i)->widget());
        if (!row) continue;
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (!label->text().isEmpty()) {
                titles << label->text();
                break;
            }
        }
    }
    return titles;
}

// A label shows the grey look of a row greyed out.
inline bool greyed(const QLabel* label)
{
    return label->styleSheet() == themed(QStringLiteral("color:#55555A;background:transparent;border:none;"));
}

// The opacity `widget` paints with: the product of the opacity effects on it and above it.
inline double shownOpacity(const QWidget* widget)
{
    double opacity = 1.0;
    for (; widget; widget = widget->parentWidget()) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
            opacity *= effect->opacity();
    }
    return opacity;
}

// The row registered with the host whose title reads `title`.
inline QFrame* registeredRow(const RecordingHost& rec, const QString& title)
{
    for (const RecordingHost::Entry& entry : rec.actions) {
        if (!entry.row) continue;
        for (const QLabel* label : entry.row->findChildren<QLabel*>()) {
            if (label->text() == title) return entry.row;
        }
    }
    return nullptr;
}

} // namespace PageTest
