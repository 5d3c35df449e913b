// The new server files of one subscription refresh or backup restore. They are
// written into a private folder beside the servers and moved in only once all
// of them are written, so a run that dies while writing leaves nothing among
// the servers. The folder holds a lock while its run lives and, once the files
// are moved, a journal naming them until the caller has listed them; the
// start-up sweep removes what a dead run left: its folder, and the journal's
// files that never reached the list. A staging lives on one thread at a time:
// a refresh stages and commits on a worker, then settles on the GUI thread.
#pragma once

#include <QJsonObject>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ServerStaging
{
public:
    // The most servers one subscription or backup brings.
    static constexpr int kMaxServers = 5000;

    ServerStaging();
    // Whatever was not moved in, or moved in but never settled (listed), goes
    // with the folder and its journal.
    ~ServerStaging();
    ServerStaging(const ServerStaging&) = delete;
    ServerStaging& operator=(const ServerStaging&) = delete;

    // Seals `profile` into the folder. False with `error` when the folder or
    // the file cannot be written, or when kMaxServers are already staged.
    // Files are not synced one by one: commit() syncs them all at once.
    bool add(const QJsonObject& profile, QString* error);
    int count() const { return int(staged_.size()); }
    bool isFull() const { return count() >= kMaxServers; }

    // Moves the staged files into the servers folder under fresh
    // "server-<ms>[-n].json" names, in the order added, and returns those
    // paths, all of them on disk. On failure nothing stays in the servers folder.
    QStringList commit(QString* error);
    // The moved files are listed now (and the list synced): the journal goes.
    void settle();

    // At start: removes the folders of runs that are no longer alive and,
    // from their journals, the moved files that `listed` does not hold.
    static void sweep(const QStringList& listed);

    // "Only the first 5000 servers were added", in the interface language.
    static QString limitText();

private:
    bool open(QString* error);
    bool writeJournal(const QStringList& paths, QString* error);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QLockFile> lock_;
    QStringList staged_;
    QStringList moved_; // where commit() put them
    bool committed_ = false;
    bool settled_ = false;
};
