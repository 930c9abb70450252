/*
 * Keeps the recently used addressees in one section of an INI file. Load reads them, dropping
 * empty and repeated values and stopping at MaxEntries. Used reorders a list in memory, and Save
 * replaces the whole section, so a use is recorded by passing Load's list through Used to Save.
 */
#include "reports/addresseehistory.h"

#include "config/inifile.h"

#include <QDir>

namespace AddresseeHistory {

namespace {

// Keys are one-based: index 0 writes "Item1".
QString keyOf(int index)
{
    return QStringLiteral("Item%1").arg(index + 1);
}

} // namespace

QString Section()
{
    return QStringLiteral("PrintKaishiTodokeForm.Teishutsusaki");
}

QString DefaultPath()
{
    return QDir::current().filePath(QStringLiteral("tesorin.ini"));
}

QStringList Load(const QString &path)
{
    IniFile ini(path);
    ini.load();
    QStringList entries;
    for (const QString &key : ini.keys(Section())) {
        const QString value = ini.value(Section(), key);
        if (!value.isEmpty() && !entries.contains(value))
            entries << value;
        if (entries.size() == MaxEntries)
            break;
    }
    return entries;
}

bool Save(const QString &path, const QStringList &entries)
{
    IniFile ini(path);
    ini.load();
    // Every old key goes first, so a shorter list leaves no stale ItemN behind.
    for (const QString &key : ini.keys(Section()))
        ini.remove(Section(), key);
    for (int i = 0; i < entries.size() && i < MaxEntries; ++i)
        ini.setValue(Section(), keyOf(i), entries.at(i));
    return ini.save();
}

QStringList Used(QStringList entries, const QString &text)
{
    if (text.isEmpty())
        return entries;
    const qsizetype at = entries.indexOf(text);
    if (at >= 0) {
        entries.move(at, 0);
        return entries;
    }
    // Trims to four before prepending: five entries plus a new text drop the oldest and stay at
    // five.
    while (entries.size() > MaxEntries - 1)
        entries.removeLast();
    entries.prepend(text);
    return entries;
}

} // namespace AddresseeHistory
