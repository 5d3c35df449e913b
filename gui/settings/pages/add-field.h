// The input field of a list page's add panel: its add button lies over its
// right end, and the field keeps it there whenever it is resized.
#pragma once

#include <QLineEdit>
#include <QPointer>

class AddField : public QLineEdit
{
    Q_OBJECT
public:
    explicit AddField(QWidget* parent = nullptr);

    // The button laid over the right end: 40 % of the field, at least 83 px.
    void setAddButton(QWidget* button);
    void placeAddButton();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> addButton;
};
