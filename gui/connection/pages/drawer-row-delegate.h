// Paints one server of the home drawer's list from the server list model: the
// radio mark (with its halo on the current server), name, address and gear.
// Pictures are rendered once per theme.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class DrawerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;

    // Where the parts of a row lie, for painting and for the pointer.
    static QRect radioRect(const QRect& row);
    static QRect gearRect(const QRect& row);

    explicit DrawerRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Pictures
    {
        bool light = false;
        bool made = false;
        QPixmap radio;
        QPixmap radioOn;
        QPixmap halo;
        QPixmap gear;
    };
    const Pictures& pictures(double dpr) const;

    mutable Pictures cache;
};
