// Texts for amounts of data and spans of time.
#pragma once

#include <QString>

// "1023 B", "1.0 KB", "1.5 MB", "1.50 GB" ... up to "PB", in steps of 1024.
// The unit words are not translated.
QString formatBytes(double bytes);

// The home page's rx/tx figure as rich text: the number large, the unit small
// in the tertiary text colour; at most five divisions (so up to "PB").
QString formatBytesRich(double bytes);

// "%1 s" below two minutes, else "%1 m %2 s" (translated).
QString durationText(qint64 seconds);
