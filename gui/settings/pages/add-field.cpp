#include "gui/settings/pages/add-field.h"

#include <QResizeEvent>

#include <algorithm>

AddField::AddField(QWidget* parent) : QLineEdit(parent) {}

void AddField::setAddButton(QWidget* button)
{
    addButton = button;
}

void AddField::placeAddButton()
{
    if (!addButton) return;
    const int w = std::max(83, static_cast<int>(width() * 0.4));
    addButton->setFixedSize(w, height());
    addButton->move(width() - w, 0);
}

void AddField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeAddButton();
}
