// The invokable API of the interface for another front end: 11 signals, 100
// invokable methods and 4 read-only properties, reached only through the
// meta-object (invocation by name, property reads, notify signals). A front
// end resolves them by index relative to this class's methodOffset() and
// propertyOffset(), so the declaration order below is the contract: never
// reorder, insert or give a default argument (moc would add a clone).
//
// Views return the window's state, commands reuse the desktop operations and
// report through the window's toasts, never a question. The bodies that reach
// the window live in the glue files main-window-bridge.cpp (state, settings,
// servers, protocols) and main-window-bridge-views.cpp (share, health, network,
// log and news views). GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Both classes appear here only as pointers, so forward declarations are enough; a source file
// that calls into either one has to include its full definition.
class MainWindow;
class QTimer;

// The trailing number on a declaration is its index within this class: a caller adds it to
// methodOffset(), so mobileConnect sits at methodOffset() + 11. The properties count separately
// from propertyOffset(), 0 for mobileState to 3 for mobileBottomInset. Methods with an empty or
// constant body still take their index, so removing one would move each method after it. Renaming
// or changing a parameter type is just as visible to callers, since invocation by name goes
// through the recorded signature.
class MobileBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap mobileState READ mobileState NOTIFY mobileStateChanged)
    Q_PROPERTY(bool mobileQmlUi READ mobileQmlUi CONSTANT)
    Q_PROPERTY(int mobileTopInset READ mobileTopInset NOTIFY mobileInsetsChanged)
    Q_PROPERTY(int mobileBottomInset READ mobileBottomInset NOTIFY mobileInsetsChanged)

public:
    // Owned by `window`, which it serves; starts the 300 ms insets timer.
    explicit MobileBridge(MainWindow* window);

    // A static constant is not recorded by moc, so it takes no index and its place in the class is
    // free.
    static constexpr int kInsetsIntervalMs = 300;

    // Property readers that are not invokables of their own.
    QVariantMap mobileState() const;
    // Reachable as a property only. Marking it Q_INVOKABLE would give it index 11 and push
    // mobileConnect and the others up by one. The property is CONSTANT and has no notify signal,
    // so a binding would not learn of a value that changed at run time.
    bool mobileQmlUi() const { return false; }
    // Measured as a difference because the primary screen need not start at y = 0: with the
    // screen's top at -1080 and its available area starting at -1052, the result is 28. Without a
    // primary screen it is 0. Like mobileQmlUi it is a property reader without a method index,
    // unlike mobileBottomInset.
    int mobileTopInset() const;

signals:
    // moc lists signals ahead of the other methods, which is why the numbering starts here. A
    // twelfth signal would shift the invokables too, even if it were declared last in this
    // section.
    void mobileGoAdd();                             // 0
    // The parameter types belong to the recorded signature, mobileToast(QString,bool), which a
    // connection by name has to match exactly.
    void mobileToast(QString text, bool error);     // 1
    void mobileBackupConfirm(QString json);         // 2
    void mobileNewsChanged();                       // 3
    void mobileSetupLog(QString line);              // 4
    void mobileSetupHostKey(QString fp);            // 5
    void mobileSetupDone(QString configJson);       // 6
    // The argument order differs from mobileToast in kind as well as type: the second value is an
    // int code, not a flag, so one shared handler cannot serve both signals.
    void mobileSetupFail(QString reason, int code); // 7
    void mobileHealthChanged();                     // 8
    // Notifies both inset properties. mobileBottomInset() is a constant 0, so the top inset is the
    // one whose value can differ after this signal.
    void mobileInsetsChanged();                     // 9
    // Carries no value and does not say which key changed; a listener reads the mobileState
    // property again and gets the complete map.
    void mobileStateChanged();                      // 10

public:
    // The invokables continue the count after the 11 signals, hence 11 for the first one. Their
    // order among themselves is the order of declaration.
    Q_INVOKABLE void mobileConnect();                                              // 11
    Q_INVOKABLE void mobileDisconnect();                                           // 12
    // moc normalises const QString& to QString, so the signature to look up is
    // mobileImportLink(QString). Switching between a const reference and a value keeps that
    // signature, while another type changes it.
    Q_INVOKABLE void mobileImportLink(const QString& s);                           // 13
    Q_INVOKABLE void mobileSwitchProtocol(const QString& id);                      // 14
    Q_INVOKABLE QVariantList mobileServers() const;                                // 15
    Q_INVOKABLE void mobileSelectServer(const QString& path);                      // 16
    Q_INVOKABLE QVariantMap mobileServerCard(const QString& path) const;           // 17
    Q_INVOKABLE void mobileRenameServer(const QString& path, const QString& name); // 18
    Q_INVOKABLE void mobileDeleteServer(const QString& path);                      // 19
    Q_INVOKABLE QVariantList mobileProtocols() const;                              // 20
    Q_INVOKABLE void mobilePickFile();                                             // 21
    Q_INVOKABLE void mobilePickQr();                                               // 22
    // The empty body keeps index 23 occupied: a call succeeds and does nothing, and
    // mobileSubscriptions stays at 24.
    Q_INVOKABLE void mobilePickQrCamera() {}                                       // 23
    Q_INVOKABLE QVariantList mobileSubscriptions() const;                          // 24
    Q_INVOKABLE void mobileDeleteSubscription(const QString& id);                  // 25
    // Writes the ordinary clipboard, not the mouse selection that X11 keeps beside it, and
    // mobileClipboard() reads from the same place.
    Q_INVOKABLE void mobileCopyText(const QString& t);                             // 26
    // Strips white space at both ends, so a link pasted with a trailing newline arrives without
    // it: " abc\n" becomes "abc". Text written by mobileCopyText() therefore reads back unchanged
    // only if it has no outer blanks. The result is empty when the clipboard holds no text.
    Q_INVOKABLE QString mobileClipboard() const;                                   // 27
    Q_INVOKABLE void mobileToggleKillSwitch();                                     // 28
    Q_INVOKABLE QVariantMap mobileGeo() const;                                     // 29
    Q_INVOKABLE void mobileSetGeoEnabled(bool on);                                 // 30
    Q_INVOKABLE void mobileSetGeoCategory(const QString& code, bool on);           // 31
    Q_INVOKABLE void mobileClearProtoProfile(const QString& id);                   // 32
    Q_INVOKABLE void mobileRemoveProto(const QString& id);                         // 33
    Q_INVOKABLE void mobileInstallProtocol(const QString& id);                     // 34
    Q_INVOKABLE int mobileOvpnLivePort() const;                                    // 35
    Q_INVOKABLE QString mobileOvpnLiveTransport() const;                           // 36
    Q_INVOKABLE void mobileOvpnInstall(const QString& transport, int port);        // 37
    Q_INVOKABLE QVariantMap mobileProtoClient() const;                             // 38
    Q_INVOKABLE bool mobileSetProtoClient(const QVariantMap& vals);                // 39
    Q_INVOKABLE QString mobileAddHysteria(const QVariantMap& f);                   // 40
    Q_INVOKABLE void mobileSetSetting(const QString& key, bool value);             // 41
    // Does nothing here, yet must stay callable, since a front end may invoke it by index 42.
    Q_INVOKABLE void mobileSyncBootPrefs() {}                                      // 42
    // Discards its six arguments and emits none of the mobileSetup signals, so a caller gets no
    // progress, completion or failure from this call. The full parameter list has to stay, because
    // the signature is what a lookup by name compares. The index 43 stands after the closing
    // brace.
    Q_INVOKABLE void mobileSetupStart(const QString& host, int port, const QString& user,
                                      const QString& secret, const QString& role, const QString& envExtra)
    {
        // Set-up runs only through the desktop set-up page.
        Q_UNUSED(host)
        Q_UNUSED(port)
        Q_UNUSED(user)
        Q_UNUSED(secret)
        Q_UNUSED(role)
        Q_UNUSED(envExtra)
    }                                                                                       // 43
    // There is nothing to cancel, because mobileSetupStart() begins no work.
    Q_INVOKABLE void mobileSetupCancel() {}                                                 // 44
    // The answer is dropped: with no set-up running through this class, no host key waits for
    // approval.
    Q_INVOKABLE void mobileSetupApproveHostKey(bool ok) { Q_UNUSED(ok) }                    // 45
    // Serves twice, as the reader of the mobileBottomInset property and as method 46. Dropping
    // Q_INVOKABLE because the property exists would shift the methods from 47 on.
    Q_INVOKABLE int mobileBottomInset() const { return 0; }                                 // 46
    // Always 0, so a layout that subtracts this height keeps its full size.
    Q_INVOKABLE int mobileImeHeight() const { return 0; }                                   // 47
    Q_INVOKABLE QVariantList mobileShareProtos() const;                                     // 48
    Q_INVOKABLE QStringList mobileShareFormats(const QString& proto) const;                 // 49
    Q_INVOKABLE void mobileShareSetName(const QString& n);                                  // 50
    Q_INVOKABLE void mobileShareRun(const QString& proto, int formatIdx, bool fullAccess);  // 51
    Q_INVOKABLE void mobileShareCopyRun(const QString& proto, int formatIdx);               // 52
    Q_INVOKABLE void mobileSharePrepare(const QString& proto, int formatIdx);               // 53
    Q_INVOKABLE QString mobileShareConfigText() const;                                      // 54
    Q_INVOKABLE QString mobileShareNativeString() const;                                    // 55
    Q_INVOKABLE QString mobileShareNote() const;                                            // 56
    Q_INVOKABLE QString mobileShareHeader() const;                                          // 57
    Q_INVOKABLE int mobileShareQrCount() const;                                             // 58
    // Not const, unlike the share readers around it. ShareCommands::qrPath(), the operation of the
    // same kind, draws a picture and writes it to disk, so asking for a path there is more than a
    // read.
    Q_INVOKABLE QString mobileShareQrPath(int i);                                           // 59
    Q_INVOKABLE void mobileShareCopy(bool native);                                          // 60
    Q_INVOKABLE void mobileShareSaveFile();                                                 // 61
    Q_INVOKABLE QString mobileShareStatus() const;                                          // 62
    Q_INVOKABLE QString mobileShareContentHeader() const;                                   // 63
    Q_INVOKABLE void mobileShareSend();                                                     // 64
    Q_INVOKABLE QVariantMap mobileSplitSites() const;                                       // 65
    Q_INVOKABLE bool mobileSplitSetSites(bool enabled, int mode, const QStringList& sites); // 66
    Q_INVOKABLE QVariantMap mobileSplitApps() const;                                        // 67
    Q_INVOKABLE bool mobileSplitSetApps(bool enabled, int mode, const QStringList& paths);  // 68
    Q_INVOKABLE void mobileSplitImportSitesText(const QString& json);                       // 69
    Q_INVOKABLE QString mobileSplitSitesJson() const;                                       // 70
    // The file picker for sites has no effect here; mobileSplitImportSitesText() takes the same
    // kind of data as text.
    Q_INVOKABLE void mobileSplitPickSites() {}                                              // 71
    // Writes no file; mobileSplitSitesJson() hands the list over as a string instead.
    Q_INVOKABLE void mobileSplitSaveSites() {}                                              // 72
    Q_INVOKABLE QVariantMap mobileDns() const;                                              // 73
    Q_INVOKABLE void mobileSetDns(const QString& primary, const QString& secondary);        // 74
    Q_INVOKABLE QStringList mobileKsExceptions() const;                                     // 75
    Q_INVOKABLE bool mobileKsAdd(const QString& ip);                                        // 76
    Q_INVOKABLE void mobileKsRemove(const QString& ip);                                     // 77
    Q_INVOKABLE void mobileKsSet(const QStringList& ips);                                   // 78
    Q_INVOKABLE QString mobileKsJson() const;                                               // 79
    Q_INVOKABLE void mobileKsImportText(const QString& json, bool replace);                 // 80
    // Ignores the flag and opens nothing. mobileKsImportText() is the entry that takes a text
    // together with a replace flag.
    Q_INVOKABLE void mobileKsPick(bool replace) { Q_UNUSED(replace) }                       // 81
    // Saves nothing; the method keeps index 82.
    Q_INVOKABLE void mobileKsSave() {}                                                      // 82
    // Produces neither a file nor a signal, so a caller must not wait for a result.
    Q_INVOKABLE void mobileBackupMake() {}                                                  // 83
    // Opens no picker and does not emit mobileBackupConfirm. mobileBackupRestore() is a separate
    // method that takes the JSON text directly.
    Q_INVOKABLE void mobileBackupPick() {}                                                  // 84
    Q_INVOKABLE QString mobileNewsJson();                                                   // 85
    Q_INVOKABLE void mobileNewsMarkAll();                                                   // 86
    Q_INVOKABLE void mobileNewsRead(int i);                                                 // 87
    Q_INVOKABLE int mobileNewsUnread();                                                     // 88
    Q_INVOKABLE bool mobileLoggingEnabled();                                                // 89
    Q_INVOKABLE void mobileSetLoggingEnabled(bool on);                                      // 90
    Q_INVOKABLE QString mobileLogSizes();                                                   // 91
    Q_INVOKABLE QString mobileLogText(const QString& stream);                               // 92
    // Has the same type as the pos parameter of mobileLogTail(), so a value passes between them
    // without conversion. A double holds whole numbers exactly up to 2^53.
    Q_INVOKABLE double mobileLogPos();                                                      // 93
    Q_INVOKABLE QString mobileLogTail(const QString& stream, double pos);                   // 94
    Q_INVOKABLE void mobileLogCopy(const QString& stream);                                  // 95
    Q_INVOKABLE void mobileLogClear();                                                      // 96
    // Accepts a stream name and saves nothing, while mobileLogSaveAll() next to it has a body
    // elsewhere.
    Q_INVOKABLE void mobileLogSaveStream(const QString& stream) { Q_UNUSED(stream) }        // 97
    Q_INVOKABLE void mobileLogSaveAll();                                                    // 98
    // Constant false, so a front end that asks first never gets to offer mobileSendCrashReport().
    Q_INVOKABLE bool mobileHasCrashReport() { return false; }                               // 99
    // Sends nothing, in keeping with mobileHasCrashReport(), which reports no crash.
    Q_INVOKABLE void mobileSendCrashReport() {}                                             // 100
    Q_INVOKABLE QString mobileHealthJson();                                                 // 101
    Q_INVOKABLE void mobileHealthProbe();                                                   // 102
    Q_INVOKABLE void mobileHealthReset();                                                   // 103
    Q_INVOKABLE QString mobileNetworksJson();                                               // 104
    Q_INVOKABLE QString mobileHistoryJson();                                                // 105
    Q_INVOKABLE QString mobileQualityJson();                                                // 106
    Q_INVOKABLE void mobileBackupRestore(const QString& json);                              // 107
    // An empty JSON array and not an empty string, so a caller that parses the answer gets a list
    // with no entries instead of a parse error.
    Q_INVOKABLE QString mobileInstalledAppsJson() const { return QStringLiteral("[]"); }    // 108
    Q_INVOKABLE void mobileCloseApp();                                                      // 109
    // The last index checks the numbering: 11 signals plus 100 invokables, counted from 0, end at
    // 110. Any other number here means that a declaration was added or lost above.
    Q_INVOKABLE void mobileSetLanguage(const QString& code);                                // 110

    // A plain C++ accessor without Q_INVOKABLE: the meta-object does not list it, so it takes no
    // index and a front end cannot reach it.
    QTimer* insetsTimer() const { return insets; }

private:
    // The pointer itself is const, so the bridge serves one window for its whole life and the
    // constructor has to set it in its initialiser list.
    MainWindow* const window;
    // The null default holds until the constructor assigns the timer.
    QTimer* insets = nullptr;
};
