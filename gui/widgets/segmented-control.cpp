/*
 * Builds a bar of equal cells and keeps an outline on the chosen one. makeSegmented wires the
 * clicks but selects nothing, so the caller has to run styleSegment for the initial choice.
 * styleSegment finds or makes the bar's SegThumb, records a selected cell in kSegSelProperty and
 * starts the slide.
 */
#include "gui/widgets/segmented-control.h"

#include "gui/base/theme-engine.h"
#include "gui/widgets/paint-helpers.h"
#include "gui/widgets/seg-cell.h"
#include "gui/widgets/seg-thumb.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>

QFrame* makeSegmented(const QStringList& labels, SegCell** firstOut, SegCell** secondOut,
                      std::function<void(int)> onSelect)
{
    auto* bar = new QFrame;
    bar->setFixedHeight(48);
    bar->setStyleSheet(
        themed(QStringLiteral("QFrame{background-color:#1F1F23;border:none;border-radius:16px;}")));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<SegCell*> cells;
    for (const QString& label : labels) {
        auto* cell = new SegCell(label, bar);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setFont(refFont(16, 400, 0));
        cell->setFixedHeight(48);
        layout->addWidget(cell, 1);
        cells.append(cell);
    }
    // value() yields null for a missing label, and a QPointer turns null when its cell is deleted,
    // so the click handler tests both.
    const QPointer<SegCell> first = cells.value(0);
    const QPointer<SegCell> second = cells.value(1);
    if (firstOut) *firstOut = first;
    if (secondOut) *secondOut = second;
    for (int index = 0; index < cells.size(); ++index) {
        QObject::connect(cells[index], &QPushButton::clicked, bar, [index, onSelect, first, second] {
            // onSelect comes first, so the styling below has the last word over any the callback
            // did: index 1 gives false, then true.
            if (onSelect) onSelect(index);
            if (first) styleSegment(first, index == 0);
            if (second) styleSegment(second, index == 1);
        });
    }
    return bar;
}

void styleSegment(QWidget* cell, bool selected)
{
    // The sheet is the same whether selected or not; only the outline tells the chosen cell apart.
    cell->setStyleSheet(themed(QStringLiteral(
        "QPushButton{background:transparent;color:#FAFAFA;border:none;border-radius:16px;font-weight:400;"
        "padding:0 12px;}QPushButton:hover{background-color:rgba(250,250,250,20);}"
        "QPushButton:pressed{background-color:rgba(250,250,250,26);}")));
    if (qobject_cast<SegCell*>(cell)) cell->update();
    QWidget* bar = cell->parentWidget();
    if (!bar) return;
    auto* thumb = bar->findChild<SegThumb*>(QString(), Qt::FindDirectChildrenOnly);
    if (!thumb) {
        thumb = new SegThumb(bar);
        thumb->raise();
        thumb->setGeometry(cell->geometry());
        thumb->show();
    }
    if (!selected) return;
    // Recorded before the slide starts, because a resize during it snaps the outline to the
    // recorded cell.
    bar->setProperty(kSegSelProperty, QVariant::fromValue(QPointer<QWidget>(cell)));
    thumb->slideTo(cell);
}
