// Driving and reading the real window as a user would: clicks through the
// application's filters, animations run to their end, and the texts of
// toasts, labels and buttons.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFrame;
class QObject;
class QPoint;
class QPushButton;
class QWidget;

namespace WindowProbes {

// A press and a release at the centre of `widget`, through the application.
void click(QWidget* widget);
// The same at a point of `widget` (a painted row of a list's viewport).
void clickAt(QWidget* widget, const QPoint& at);
void finishAnimations(QObject* root);

// The cards of toasts and questions: direct frames of the window that fade.
QList<QFrame*> toastCards(QWidget* window);
// The text label of each card.
QStringList toastTexts(QWidget* window);
// Every toast text label under the window, whether or not it sits on a card.
QStringList toastLabelTexts(QWidget* window);
void clearToasts(QWidget* window);

// The visible labels' texts under `root` (elided ones in full); none for null.
QStringList labelTexts(QWidget* root);
// The push button under `root` showing `text`, or null.
QPushButton* buttonIn(QWidget* root, const QString& text);

} // namespace WindowProbes
