// The two DNS servers that replace the profile's own on the next connection
// while "Use ORVO DNS" is on. The fields are filled once; Save stores them
// trimmed, "Restore defaults" only fills the fields.
#pragma once

#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;
struct PreferencePorts;

class DnsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DnsPage(const PreferencePorts& ports, QWidget* parent = nullptr);

    QLineEdit* primaryEdit() const { return dnsPrimaryEdit; }
    QLineEdit* secondaryEdit() const { return dnsSecondaryEdit; }
    QPushButton* saveButton() const { return save; }
    QPushButton* defaultsButton() const { return defaults; }

    void onDnsSaveClicked();
    void onDnsDefaultsClicked();

    static QFrame* makeDnsField(const QString& caption, const QString& initial, QLineEdit** editOut);

private:
    const PreferencePorts& ports;
    QLineEdit* dnsPrimaryEdit = nullptr;
    QLineEdit* dnsSecondaryEdit = nullptr;
    QPushButton* save = nullptr;
    QPushButton* defaults = nullptr;
};
