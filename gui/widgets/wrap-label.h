// A word-wrapped label that remembers its height for the last few widths.
// Layouts ask a wrapped label's height for a width again and again while a
// page settles, and each answer lays out and shapes the whole text anew.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>

#include <array>

class WrapLabel : public QLabel
{
public:
    explicit WrapLabel(const QString& text = QString(), QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

private:
    // Everything the height depends on besides the width.
    struct Shape
    {
        QString text;
        QFont font;
        QMargins margins;
        QSize minimum;
        QSize maximum;
        int margin = 0;
        int indent = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = true;
        bool operator==(const Shape&) const = default;
    };
    struct Answer
    {
        int width = -1;
        int height = 0;
    };

    Shape currentShape() const;

    mutable Shape answered;
    mutable std::array<Answer, 4> answers;
    mutable size_t nextSlot = 0;
};
