// The terminate record: written while the process is failing, so everything the
// writer needs (the file path, the module base, a warmed-up stack walker) is
// prepared beforehand and the write itself uses only open, write and close.
#pragma once

#include <QByteArray>

namespace OrvoPlatform {

// Remembers `folder` + "/" + `fileName` as the record file. A folder that is
// empty or 228 bytes or longer disables the record (the Windows path buffer
// holds 260 bytes). Call before anything can fail; not thread-safe.
void prepareEmergencyRecord(const QByteArray& folder, const char* fileName);

// Appends one record: "===== <tag> =====", "exe-base 0x<16 hex digits>" and up
// to 16 lines "  #<n> 0x<16 hex digits>" of return addresses, LF line ends; the
// file is not followed through a symbolic link.
// Async-signal-safe; writes nothing when no file was prepared or it cannot be opened.
void writeEmergencyRecord(const char* tag);

} // namespace OrvoPlatform
