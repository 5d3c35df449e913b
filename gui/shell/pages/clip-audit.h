// The clip audit: finds word-wrapped labels whose layout gives them less height
// than their text needs at their width, and appends one line per such label to
// clip-audit.log in the program-data folder. Off unless ORVO_CLIP_AUDIT is
// defined (the main window's page switch tests it).
#pragma once

#include <QString>

class QWidget;

// <program data>/clip-audit.log. The audit does not make the folder.
QString clipAuditPath();

// One audit of the visible labels under `root`, tagged with `page`:
//   page=<n> VCLIP need=<h> have=<h> w=<w> text=<first 70 characters>
// per clipped label, then "page=<n> done clips=<count>". Nothing is scanned
// when the file cannot be opened. Returns the count, or -1 then.
int auditClips(QWidget* root, int page, const QString& path = clipAuditPath());

// The tour's last line, "TOUR DONE". False when the file cannot be opened.
bool appendTourDone(const QString& path = clipAuditPath());
