// What every main-window test sets up: private user folders (settings, boot
// log), the fonts from the build, the application style sheet, and helpers to
// read the boot log and send mouse events through the application.
#pragma once

#include <QMouseEvent>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class MainWindow;
class QObject;

namespace WindowFixture {

// Call in initTestCase, after the application object exists.
void prepare(const QTemporaryDir& root);
// Before each window: an empty settings store, no boot log, start-up state reset.
void reset();

// Pages are built when first shown; tests that reach a page's widgets before
// showing it build them all first, through the frame, as a start once did.
void buildPages(MainWindow* window);
// Placed, shown and settled on its first page; false when it never got exposed.
bool show(MainWindow* window);
// After a test that switched themes: the dark palette and its style sheet again.
void restoreDarkTheme();

// The boot log's texts, time stamps removed.
QStringList bootLines();

// A mouse event delivered like a real one: through the application's filters.
bool send(QObject* receiver, QEvent::Type type, QPoint local, QPoint global,
          Qt::MouseButton button = Qt::LeftButton);

} // namespace WindowFixture
