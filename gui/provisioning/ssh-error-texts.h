// The user texts of SSH failures, matched on what OpenSSH's ssh and PuTTY's
// plink print. Every text is a t() pair.
#pragma once

#include <QString>

// Set-up run: the code and text for a client that ended without a result line,
// from its last output line and exit code.
QString setupErrorText(const QString& lastLine, int exitCode, int* code);

// Management: the text for a failed command's error output.
QString sshUserMessage(const QString& errorOutput);

QString keyNotVerifiedText();
QString noSshResponseText(int port);
QString clientStartText();
QString silenceText();
QString couldNotReachText();
