// What the four health pages share: their labels, whose colours are literal
// sheets (the figures' #RRGGBB texts), the chart days of the toolkit, and
// the emptying of a list that a refresh rebuilds.
#pragma once

#include "gui/widgets/page-scaffold.h"

#include "gui/monitoring/uptime-figures.h"
#include "gui/widgets/chart-day.h"

#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QLayout;

// The neutral text colours of the pages (the status colours are HealthColours').
inline constexpr char kTextBright[] = "#FAFAFA";
inline constexpr char kTextSoft[] = "#E4E4E7";
inline constexpr char kCardColour[] = "#1F1F23";

// The colour a page label is drawn in: the given one in the dark theme; in
// the light theme the same colour through the theme's table, so that text
// meant for a dark card stays readable on a light one.
QString pageColour(const QString& hex);

// "color:<colour>;background:transparent;border:none;"
QString labelSheet(const QString& hex);

// A label in the application font at `pixelSize` and `weight`, in `hex`.
QLabel* pageLabel(const QString& text, int pixelSize, int weight, const QString& hex, bool wrap = false);

// Gives `label` the text and the colour.
void setPageLabel(QLabel* label, const QString& text, const QString& hex);

// Adds a rebuilt row and shows it now: a layout shows the widgets it takes
// only at the next pass of the event loop, so a picture taken (or a frame
// painted) before that would miss the rows.
void addShown(QBoxLayout* layout, QWidget* widget);

// The figures' days as the toolkit's charts hold them.
QList<ChartDay> chartDays(const QList<HealthDay>& days);
