// Pieces the painted surfaces share: vertical gradients over a rectangle, the
// soft three-step drop shadow, and palette colours with per-theme alphas.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

class QPainter;
class QWidget;

// From r's top-left to its bottom-left corner, a at 0 and b at 1.
QLinearGradient vGradient(const QRectF& r, const QColor& a, const QColor& b);

// The palette colour at `index` with alpha `dark` / `light` by theme.
QColor tokenAlpha(int index, int dark, int light);

// rgb(r, g, b) with alpha `dark` / `light` by theme.
QColor rgbAlpha(int r, int g, int b, int dark, int light);

// No pen; for n = 3, 2, 1 black of alpha strength / n filling r moved down by
// n (and 2 px taller) with radius + n.
void paintShadow(QPainter& painter, const QRectF& r, int strength, double radius);

// A pen-less rounded rectangle filled with `brush`.
void fillRounded(QPainter& painter, const QRectF& r, double radius, const QBrush& brush);

// A brush-less rounded rectangle outlined with a 1 px pen of `brush`.
void strokeRounded(QPainter& painter, const QRectF& r, double radius, const QBrush& brush);

// A 1 px line of `colour` from (x1, y) to (x2, y).
void hairline(QPainter& painter, double x1, double x2, double y, const QColor& colour);

// The style sheet of the surfaces that paint only their shape.
void makeTransparent(QWidget* widget);
