#pragma once

#include <QString>

// Where the program keeps what it writes. A program folder the user may write to (a portable
// copy, the build tree, a home install) keeps everything beside the executable, as before:
// "Tesorin.ini", the embedded database, the update's log and downloads. A program folder the
// user may not write to (a system-wide install) sends them to the user's own folders, created
// on first start; a "Tesorin.ini" left there by the administrator becomes each user's first
// configuration.
class AppPaths
{
public:
    // The folders of the program in exeDir for the user running it.
    static AppPaths forProgram(const QString &exeDir);
    // The same decision with the user's folders given (tests, and the one place that asks the
    // system for them).
    AppPaths(const QString &exeDir, const QString &userConfigDir, const QString &userDataDir,
             const QString &userCacheDir);

    // True when everything is kept beside the executable.
    bool Portable() const { return m_portable; }
    // The program's read-only parts: sql/, manual/, fonts/.
    const QString &ExeDir() const { return m_exeDir; }
    const QString &IniPath() const { return m_iniPath; }
    // The folder of IniPath; the program works in it when the program folder is read-only, so
    // that window positions and histories kept in the working folder can be saved.
    QString ConfigDir() const;
    // The folder of the default database; a relative database name is taken from it.
    const QString &DataDir() const { return m_dataDir; }
    QString DefaultDatabasePath() const;
    // The update's log file, and the folder its downloads wait in.
    QString UpdateLogPath() const;
    const QString &UpdateStagingDir() const { return m_stagingDir; }

    // Creates the user's folders and copies the administrator's "Tesorin.ini" as the user's
    // first one. Returns false when a folder cannot be made (what then fails names it).
    bool Prepare() const;

private:
    QString m_exeDir;
    QString m_sharedIniPath;
    bool m_portable = true;
    QString m_iniPath;
    QString m_dataDir;
    QString m_stagingDir;
};
