#pragma once

#include <QString>

// The program's own log: what a user does not read but support may ask for (the statement
// behind a database error). One line per entry, appended; a file past MaxBytes is moved aside
// to "TESORIN.LOG.1" first. Writing never throws and never shows anything.
namespace ProgramLog {

inline constexpr qint64 MaxBytes = 1024 * 1024;

// Where the log is written: "TESORIN.LOG" beside the executable where that folder is
// writable (as WUPDATE.LOG), else in the user's data folder ("Tesorin" under it).
QString FilePath();

// Appends one entry, stamped with the time and the process; line breaks in `text` are kept
// on the entry's own indented lines.
void Write(const QString &text);

} // namespace ProgramLog
