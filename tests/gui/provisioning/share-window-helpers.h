// What the sharing window tests share: clicks through the window's filter,
// the row holding a text, the toasts and the open sheet, and reading a QR
// part of an app share back to its link.
#pragma once

#include "gui/app/mainwindow.h"
#include "gui/profiles/server-store.h"
#include "gui/provisioning/share-content.h"
#include "gui/widgets/bottom-sheets.h"
#include "gui/widgets/sheet-card.h"
#include "tests/gui/app/window-fixture.h"
#include "tests/gui/support/test-data.h"
#include "tests/gui/support/window-probes.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSettings>
#include <QtEndian>

namespace ShareTest {

using TestData::storeServer;
using WindowProbes::click;
using WindowProbes::finishAnimations;
using WindowProbes::toastLabelTexts;

// The row the window runs clicks for whose labels include `text`, visible under `root`.
inline QFrame* rowWith(MainWindow* window, QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() != text || !label->isVisibleTo(root)) continue;
        for (QWidget* w = label->parentWidget(); w && w != root->parentWidget(); w = w->parentWidget()) {
            for (const WindowRows::HoverRow& row : window->rows.hoverRows) {
                if (row.row == w) return row.row;
            }
        }
    }
    return nullptr;
}

// The open general sheet's card, or null.
inline QWidget* sheet(MainWindow* window)
{
    return window->sheets->sheetOverlay ? window->sheets->sheetCard.data() : nullptr;
}

inline QStringList sheetTexts(MainWindow* window)
{
    QStringList texts;
    if (QWidget* card = sheet(window)) {
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->isVisibleTo(card)) texts << label->text();
        }
    }
    return texts;
}

inline QAbstractButton* sheetButton(MainWindow* window, const QString& text)
{
    if (QWidget* card = sheet(window)) {
        for (QAbstractButton* button : card->findChildren<QAbstractButton*>()) {
            if (button->text() == text) return button;
        }
    }
    return nullptr;
}

// The link an app share's single QR part stands for: the part's data is the
// compressed configuration the link carries.
inline QString linkOfQrPart(const QString& part)
{
    const QByteArray record = QByteArray::fromBase64(part.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                          QByteArray::OmitTrailingEquals);
    if (record.size() < 8) return {};
    const quint32 length = qFromBigEndian<quint32>(record.constData() + 4);
    return encodeShareLink(record.mid(8, int(length)));
}

} // namespace ShareTest
