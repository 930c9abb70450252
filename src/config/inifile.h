#pragma once

#include <QString>
#include <QStringList>

// A Windows-style INI file ([Section], Key=Value). Saving rewrites only the lines of the keys
// that were set: other sections, keys, comments and their order stay as they were. Section and
// key names compare without regard to case. Files are written as UTF-8; a file that is not
// valid UTF-8 is read as CP932 (a file brought over from Windows).
class IniFile
{
public:
    explicit IniFile(const QString &path);

    const QString &path() const { return m_path; }
    // A missing or unreadable file reads as empty; this is not an error.
    void load();
    QString value(const QString &section, const QString &key, const QString &fallback = {}) const;
    bool contains(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes every line of the key in the section; the section header stays.
    void remove(const QString &section, const QString &key);
    QStringList keys(const QString &section) const;
    // Writes through a temporary file so that a failure leaves the old file whole.
    // Returns false when the file cannot be written.
    bool save() const;

private:
    int find(const QString &section, const QString &key) const;
    int sectionLine(const QString &section) const;

    QString m_path;
    QStringList m_lines;
};
