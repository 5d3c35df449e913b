// The page that stands at an index whose subsystem has not built its page
// yet: it names the page and its owner, so navigation and screenshots work
// over all 37 indices from the start.
#pragma once

#include "gui/base/page-id.h"

#include <QWidget>

class PlaceholderPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPage(OrvoUi::PageId id, QWidget* parent = nullptr);

    OrvoUi::PageId pageId() const { return id; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTexts();

    OrvoUi::PageId id;
};
