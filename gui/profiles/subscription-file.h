// The subscription records, kept in "subscriptions.json" beside the servers
// folder. Subscription URLs carry the providers' access tokens, so the file is
// sealed like the server files and always rewritten whole, atomically.
#pragma once

#include <QJsonArray>
#include <QString>

// <application configuration location>/subscriptions.json; the folder is not created here.
QString subscriptionsPath();

// The records in file order; empty when the file is missing, does not unseal,
// or does not hold a JSON array. Plain files of older versions still read.
QJsonArray loadSubscriptions();

// Seals and writes every record; false with `error` set, the old file intact.
bool saveSubscriptions(const QJsonArray& records, QString* error);
