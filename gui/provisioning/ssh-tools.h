// Where the SSH client programs are, and how our paths and values are quoted on
// their command lines and in the scripts we write for them.
#pragma once

#include <QString>

// The OpenSSH tool `name` (ssh, ssh-keyscan, ssh-keygen) on the search path; empty when none.
QString probeSshTool(const QString& name);

// Whether an OpenSSH `ssh` client is present.
bool sshAvailable();

// PuTTY's plink: beside the program first, else on the search path; empty when none.
QString plinkPath();

// `text` in single quotes for a POSIX shell ('\'' for a quote inside).
QString shellQuoted(const QString& text);

// A path as one value of an OpenSSH option: in double quotes, with '"' and '\'
// escaped and '%' doubled, so a blank or a token character stays part of the path.
QString sshOptionPath(const QString& path);

// The known-hosts host field: the bare host on port 22, else "[host]:port".
QString knownHostsName(const QString& host, int port);
