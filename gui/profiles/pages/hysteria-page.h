// The Hysteria 2 server form: address, port, auth password, SNI, obfuscation
// password, certificate pin and name, and "Add server". The page only reads
// the fields; the window checks and stores the server.
#pragma once

#include "gui/profiles/hysteria-form.h"
#include "gui/widgets/toolkit-host.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

class HysteriaPage : public QWidget
{
    Q_OBJECT
public:
    explicit HysteriaPage(const ToolkitHost& host, QWidget* parent = nullptr);

    // The seven fields in page order.
    QList<QLineEdit*> fields() const;
    QPushButton* addButton() const { return add; }
    HysteriaForm form() const;

signals:
    void addRequested(const HysteriaForm& form);

private:
    QList<QLineEdit*> edits;
    QPushButton* add = nullptr;
};
