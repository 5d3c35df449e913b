// Page 0: the tunnel's state in one word, three telemetry tiles (uptime,
// received, sent), the round connect control, a slot for the split pill and,
// laid over its foot, the server drawer. It shows what it is told and reports
// the connect control's clicks; the window decides what they do.
#pragma once

#include "gui/widgets/home-canvas.h"

#include <QPointer>

#include <functional>

class LuxOrb;
class LuxWord;
class QHBoxLayout;
class QLabel;
class ServerDrawer;

class HomePage : public HomeCanvas
{
    Q_OBJECT
public:
    // `variant` is the setting "clusterVariant" as read at start.
    explicit HomePage(int variant, QWidget* parent = nullptr);

    // A click on the connect control.
    std::function<void()> onConnectControl;

    // The state 0..3 of the connection display: the word, the orb, the tile
    // colours (bright while connected) and, at "Disconnected", tiles at zero.
    void showState(int state);
    int shownState() const { return state; }
    void setUptime(const QString& text);
    // Bytes received and sent in this connection.
    void setTraffic(double received, double sent);
    // The hidden plain traffic line ("↓ ...    ↑ ..."), empty while down.
    void setTelemetry(const QString& text);
    // The split-tunnelling pill goes into its row under the orb.
    void placeSplitPill(QWidget* pill);

    LuxWord* statusWord() const { return word; }
    QLabel* uptimeValue() const { return uptime; }
    QLabel* rxValue() const { return rx; }
    QLabel* txValue() const { return tx; }
    QLabel* telemetryLabel() const { return telemetry; }
    LuxOrb* connectOrb() const { return orb; }
    QWidget* statusPanel() const { return panel; }
    QWidget* splitPill() const { return pill; }
    ServerDrawer* drawer() const { return serverDrawer; }

    // Dark-theme literal colours of the variant (variant 5 is the light surface).
    QString captionColour() const;
    QString valueColour(bool connected) const;

protected:
    // The drawer lies along the page's bottom edge at every size, the first included.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildStatusPanel();
    QWidget* panelSurface();
    QWidget* tileSurface();
    void addStatTile(const QString& caption, QHBoxLayout* row, QLabel** valueOut);
    void styleTiles(bool connected);
    void resetTiles();

    int skinVariant;
    int state = 0;
    bool tilesConnectedStyle = false;
    QWidget* panel = nullptr;
    LuxWord* word = nullptr;
    QLabel* uptime = nullptr;
    QLabel* rx = nullptr;
    QLabel* tx = nullptr;
    QLabel* telemetry = nullptr;
    LuxOrb* orb = nullptr;
    QHBoxLayout* splitRow = nullptr;
    QPointer<QWidget> pill;
    ServerDrawer* serverDrawer = nullptr;
};
