// The bottom navigation bar: four tabs (Home, Share, Settings, Add; no Share
// in simple mode) over the painted bar, and the sliding marker on its top
// edge. Which tab is lit and where the marker goes is the navigation's call;
// a tab repaints its icon itself when its "orvoActive" property changes.
#pragma once

#include "gui/widgets/nav-bar-canvas.h"

#include <QToolButton>

#include <array>
#include <functional>

class LuxIndicator;

class NavTab : public QToolButton
{
    Q_OBJECT
public:
    NavTab(const QString& label, int icon, QWidget* parent = nullptr);
    int iconNumber() const { return glyph; }
    bool isLit() const { return property("orvoActive").toBool(); }

protected:
    bool event(QEvent* event) override;

private:
    void paintIcon();
    int glyph;
    // The resting icon waits for the tab's first show or paint: at start the
    // navigation lights the tabs before the window appears, which redraws
    // every icon anyway.
    bool restingIconPending = true;
};

class NavBar : public NavBarCanvas
{
    Q_OBJECT
public:
    static constexpr int kTabs = 4;

    // `pages`: the page each tab opens; `withShare` false leaves tab 1 out.
    NavBar(const std::array<int, kTabs>& pages, const std::array<int, kTabs>& icons, bool withShare,
           QWidget* parent = nullptr);

    // A tab was pressed: the page it opens.
    std::function<void(int)> onTab;

    // Null for a tab left out.
    NavTab* tab(int index) const { return tabs[index]; }
    int tabCount() const;
    LuxIndicator* indicator() const { return marker; }
    static QString tabLabel(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<NavTab*, kTabs> tabs{};
    LuxIndicator* marker = nullptr;
};
