// The sheets of one share client, opened from the users list: the info sheet
// (name, creation date, what the share is, Rename and Revoke or Remove) and
// the rename sheet. The window decides what each answer does.
#pragma once

#include <QString>

#include <functional>

class BottomSheets;
struct ShareClient;

// `onEnd` is the second button: Revoke for a separate user, Remove for anything else.
void openClientInfoSheet(BottomSheets& sheets, const ShareClient& client, std::function<void()> onRename,
                         std::function<void()> onEnd);

// The field holds at most 20 characters, filled with `name`. Save with a
// trimmed text that is empty or unchanged does nothing; otherwise `onSave`
// gets the new name and returns why it was refused (shown under the field,
// the sheet stays) or an empty text (the sheet closes).
void openClientRenameSheet(BottomSheets& sheets, const QString& name,
                           std::function<QString(const QString&)> onSave);

// A read-only text in a tall sheet with a back arrow: the connection settings.
void openConfigTextSheet(BottomSheets& sheets, const QString& title, const QString& text);

inline constexpr int kClientNameLength = 20;
