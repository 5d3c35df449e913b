// The protocol client settings page: MTU, keepalive and the OWG junk and
// header values of the current server file, one field per key (the key in
// the field's "cfgKey" property), and Save (also Ctrl+S while shown).
#pragma once

#include "gui/widgets/toolkit-host.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QWidget>

class QLineEdit;
class QPushButton;

class ProtoClientPage : public QWidget
{
    Q_OBJECT
public:
    explicit ProtoClientPage(const ToolkitHost& host, QWidget* parent = nullptr);

    QList<QLineEdit*> fields() const;
    QPushButton* saveButton() const { return save; }

    // Every field from the profile's value under its key.
    void fill(const QJsonObject& profile);
    // (key, text) of every field, in page order.
    QList<QPair<QString, QString>> values() const;

signals:
    void saveRequested();

private:
    QWidget* buildCard(const ToolkitHost& host);

    QList<QLineEdit*> edits;
    QPushButton* save = nullptr;
};
