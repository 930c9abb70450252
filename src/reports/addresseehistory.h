#pragma once

#include <QString>
#include <QStringList>

// The addressees (labour standards offices) last used on the commencement notice, newest first,
// at most five. They live in "tesorin.ini" of the current folder, one entry per line in their
// own section; the other sections of that file are left as they are.
namespace AddresseeHistory {

inline constexpr int MaxEntries = 5;

QString Section();
// "tesorin.ini" in the current folder.
QString DefaultPath();

// The remembered entries, newest first; a missing file or section gives none.
QStringList Load(const QString &path);
// Replaces the remembered entries. Returns false when the file cannot be written.
bool Save(const QString &path, const QStringList &entries);

// The list after `text` was used: an entry already in it moves to the top; a new one goes on
// top of the newest four. An empty text changes nothing.
QStringList Used(QStringList entries, const QString &text);

} // namespace AddresseeHistory
