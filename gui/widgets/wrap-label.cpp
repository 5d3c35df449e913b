#include "gui/widgets/wrap-label.h"

WrapLabel::WrapLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

WrapLabel::Shape WrapLabel::currentShape() const
{
    return {text(),   font(),   contentsMargins(), minimumSize(), maximumSize(),
            margin(), indent(), alignment(),       textFormat(),  wordWrap()};
}

int WrapLabel::heightForWidth(int width) const
{
    Shape shape = currentShape();
    if (shape != answered) {
        answered = std::move(shape);
        answers.fill({});
    } else {
        for (const Answer& answer : answers)
            if (answer.width == width) return answer.height;
    }
    const int height = QLabel::heightForWidth(width);
    answers[nextSlot] = {width, height};
    nextSlot = (nextSlot + 1) % answers.size();
    return height;
}
