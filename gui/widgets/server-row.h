// One server of the home drawer's list: a clickable frame (its action runs on
// a left release inside it) whose radio mark gets a 48 x 48 hover and press
// overlay; the selected row shows none.
#pragma once

#include "gui/widgets/click-frame.h"

#include <QPointer>

class StateLayer;

class ServerRow : public ClickFrame
{
    Q_OBJECT
public:
    explicit ServerRow(QWidget* parent = nullptr);

    StateLayer* layer() const { return stateLayer; }
    // The widget (the row's radio icon) the overlay is centred on.
    void setAnchor(QWidget* widget);
    QWidget* anchor() const { return anchorWidget; }
    void setSelected(bool on);
    bool isSelected() const { return selected; }
    bool isHovered() const { return hovered; }
    bool isPressed() const { return pressed; }
    // The pointer is on a child control of its own (the gear): the row's own
    // hover is off meanwhile.
    void setChildHovered(bool on);
    bool isChildHovered() const { return childHovered; }

    // Centres the overlay on the anchor and lowers it under the row's children.
    void positionGlow();
    // Hover and press fades follow the flags; a selected row shows none.
    void syncHoverLayer();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    StateLayer* stateLayer;
    QPointer<QWidget> anchorWidget;
    bool hovered = false;
    bool pressed = false;
    bool selected = false;
    bool childHovered = false;
};
