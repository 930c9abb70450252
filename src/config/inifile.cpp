/*
 * Keeps the file as a list of its text lines and edits single lines in place, so untouched lines
 * are written back exactly as read. Each lookup finds the first header of the section and scans
 * its lines up to the next header. Nothing is read until load is called, and changes reach disk
 * only through save.
 */
#include "config/inifile.h"

#include "fb/cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool isSection(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    // Example: "  [ Database ]  " gives the name "Database".
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKey(const QString &line, const QString &key, QString *value = nullptr)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A ';' comment line is never a key, even if it contains '='.
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

void IniFile::load()
{
    m_lines.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // Stateless decoding marks any invalid byte sequence as an error, and then the whole file is
    // decoded again as CP932.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = fb::fromCp932(bytes);
    // A leading byte order mark is dropped so that it does not become part of the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // A final line break yields an empty last element, which is dropped so saving does not add a
    // blank line each time: "a\nb\n" gives ["a","b"].
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int IniFile::sectionLine(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // Only the first header with this name counts; keys under a later duplicate header are not
        // found.
        if (isSection(m_lines.at(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::find(const QString &section, const QString &key) const
{
    const int start = sectionLine(section);
    if (start < 0)
        return -1;
    // The first line with the key wins when it appears more than once.
    for (int i = start + 1; i < m_lines.size() && !isSection(m_lines.at(i)); ++i)
        if (isKey(m_lines.at(i), key))
            return i;
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const int i = find(section, key);
    QString v;
    // The line is parsed again to take the value, trimmed of the blanks around it.
    if (i < 0 || !isKey(m_lines.at(i), key, &v))
        return fallback;
    return v;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) >= 0;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int start = sectionLine(section);
    if (start < 0)
        return out;
    for (int i = start + 1; i < m_lines.size() && !isSection(m_lines.at(i)); ++i) {
        const qsizetype eq = m_lines.at(i).indexOf(QLatin1Char('='));
        // Unlike isKey, a line starting with '=' is skipped here; a key written twice is listed
        // twice.
        if (eq > 0 && !m_lines.at(i).trimmed().startsWith(QLatin1Char(';')))
            out << m_lines.at(i).left(eq).trimmed();
    }
    return out;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The rewritten line has no blanks around '=' and takes the key's spelling from the caller.
    const QString line = key + QLatin1Char('=') + value;
    const int i = find(section, key);
    if (i >= 0) {
        m_lines[i] = line;
        return;
    }
    int start = sectionLine(section);
    if (start < 0) {
        // A new section is preceded by a blank line unless the file is empty or already ends with
        // one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    // After the section's last key, before blank lines that separate it from the next one.
    int end = start + 1;
    while (end < m_lines.size() && !isSection(m_lines.at(end)))
        ++end;
    int at = end;
    // Example: header at 0, keys at 1 and 2, a blank at 3, next header at 4: end is 4, at steps
    // back to 3, and the key goes in at 3.
    while (at > start + 1 && m_lines.at(at - 1).trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::remove(const QString &section, const QString &key)
{
    // find is called again after each removal because the indices shift; the loop stops when no
    // line of the key is left.
    for (int i = find(section, key); i >= 0; i = find(section, key))
        m_lines.removeAt(i);
}

bool IniFile::save() const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const QString &l : m_lines)
        out += l.toUtf8() + "\r\n";
    file.write(out);
    // The temporary file replaces the real one only here; false means the old file is unchanged.
    return file.commit();
}
