// Paints one row of the servers page from the server list model: the badge
// (accent for the current server), name, protocols and address, the latency
// in its band's colour and the chevron. Pictures are rendered once per theme.
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

class ServerRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 64;

    explicit ServerRowDelegate(QObject* parent = nullptr);

    // Where the chevron's icon goes in a row: it ends on the row's right
    // edge, where the pages' switches and values end.
    static QRect chevronRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Pictures
    {
        bool light = false;
        bool made = false;
        QPixmap badge;
        QPixmap currentBadge;
        QPixmap chevron;
    };
    const Pictures& pictures() const;

    mutable Pictures cache;
};
