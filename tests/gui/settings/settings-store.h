// What the preference tests share: private user folders with the interface's
// settings store in them, a store emptied before each case, and the profile
// the connection merge makes of what the pages stored.
#pragma once

#include "gui/base/settings-keys.h"
#include "gui/base/text-translation.h"
#include "gui/connection/connection-settings.h"
#include "gui/connection/profile-merge.h"
#include "tests/support/user-folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

namespace SettingsTest {

inline void useStoreIn(const QTemporaryDir& root)
{
    OrvoTest::isolateUserFolders(root);
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrvoSettings::kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(OrvoSettings::kApplicationName));
}

inline void emptyStore(const QVariantMap& values = {})
{
    QSettings settings;
    settings.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
    uiRussian = 0;
}

inline QStringList storedKeys()
{
    QStringList keys = QSettings().allKeys();
    keys.sort();
    return keys;
}

// The `activate` profile a connect would send for `profile` now.
inline QJsonObject merged(QJsonObject profile = {}, const OrvoSettings::AppSplitSettings& apps = {})
{
    MergeEnvironment env;
    env.portFree = [](int) { return true; };
    mergeConnectionSettings(profile, readConnectionSettings(apps), env);
    return profile;
}

inline QStringList texts(const QJsonValue& array)
{
    QStringList out;
    for (const QJsonValue& v : array.toArray())
        out << v.toString();
    return out;
}

} // namespace SettingsTest

namespace SettingsTest {

inline QString dataFile(const char* name)
{
    return QStringLiteral(ORVO_TEST_DATA_DIR "/settings/") + QLatin1String(name);
}

// An application folder whose translations/ holds files by name only: the
// language list reads names, never contents. Beside ours, one of another
// program and a file that is no translation.
inline QString appFolderIn(const QTemporaryDir& root)
{
    const QString app = root.filePath(QStringLiteral("app"));
    QDir().mkpath(app + QStringLiteral("/translations"));
    for (const char* name : {"orvo_en.qm", "orvo_pt_BR.qm", "orvo_ru_RU.qm", "orvo_tr.qm", "orvo_zh.qm",
                             "other_de.qm", "orvo_notes.txt"}) {
        QFile file(app + QStringLiteral("/translations/") + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly)) file.write("fixture\n");
    }
    return app;
}

} // namespace SettingsTest
