/*
 * Parses and checks the update control file, an INI-like UTF-8 text. parseControlFile splits it
 * into bracketed sections, reads the [Update] keys with readKeys, and checks the signature, the
 * version and the optional publication time. It takes WhatsNew and License as free text and turns
 * each FileN section into a FileEntry through readFile. Errors are messages that point at the file
 * line through KeyLines and whereIs. The exported isAllowedUrl and isSafeTarget also serve
 * readFile; compareVersions and loggableUrl check versions and shorten addresses for messages.
 */
#include "update/updatecontrol.h"

#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace update {
namespace {

// A section with its raw lines; line lets readKeys number the lines under it as line + 1 + index.
struct Section
{
    QString name;
    int line = 0; // of the heading, from 1
    QStringList lines;
};

// Accepts "[name]" with spaces inside or around, so "  [ File1 ]" names File1. "[]", "[ ]" and
// names holding a bracket are refused, and such lines then count as content of the current
// section.
bool isHeading(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.size() < 3 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    const QString inner = t.mid(1, t.size() - 2).trimmed();
    if (inner.isEmpty() || inner.contains(QLatin1Char('[')) || inner.contains(QLatin1Char(']')))
        return false;
    *name = inner;
    return true;
}

// Blank lines and lines beginning with ';' or '#' after trimming are skipped by key reading and
// before the first heading, but freeText keeps them.
bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Where a key stands in the file, so that a message can point at the line.
struct KeyLine
{
    int line = 0; // from 1
    QString text;
};
using KeyLines = QMap<QString, KeyLine>;

// Keys of a section in upper case, with their lines. Returns false with the reason on a line that
// is no key.
bool readKeys(const Section &section, QMap<QString, QString> *keys, KeyLines *lines, QString *error)
{
    for (int i = 0; i < section.lines.size(); ++i) {
        const QString &line = section.lines.at(i);
        if (isComment(line))
            continue;
        // eq > 0 means a line beginning with '=' has no key, and a line without '=' has none
        // either. The value is everything after the first '=', so "Source=a=b" reads "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq > 0 ? line.left(eq).trimmed().toUpper() : QString();
        const int number = section.line + 1 + i;
        if (key.isEmpty()) {
            *error = QStringLiteral("制御ファイル %1 行目「%2」を読めません。").arg(number).arg(line.trimmed().left(80));
            return false;
        }
        // Keys are upper-cased before this test, so "Target" and "TARGET" in one section count as
        // the same key and fail.
        if (keys->contains(key)) {
            *error = QStringLiteral("制御ファイル %1 行目: [%2] に %3 が二つあります。").arg(number).arg(section.name, key);
            return false;
        }
        keys->insert(key, line.mid(eq + 1).trimmed());
        // The stored text is trimmed and cut to 80 characters for messages.
        lines->insert(key, {number, line.trimmed().left(80)});
    }
    return true;
}

// "制御ファイル 5 行目「Date=1/12/2026」" for a key that is there, else "制御ファイルの [Update] の Date".
QString whereIs(const KeyLines &lines, const QString &section, const QString &key)
{
    // Keys are stored upper-case, so the lookup converts, while the message keeps the spelling the
    // caller passed.
    const auto it = lines.constFind(key.toUpper());
    if (it == lines.constEnd())
        return QStringLiteral("制御ファイルの [%1] の %2").arg(section, key);
    return QStringLiteral("制御ファイル %1 行目「%2」").arg(it->line).arg(it->text);
}

// The text of a free-text section, without the blank lines around it.
QString freeText(const Section *section)
{
    // A missing section gives empty text. Blank lines inside the text stay, as do ';' and '#'
    // lines.
    if (!section)
        return {};
    QStringList lines = section->lines;
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

bool isVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    return pattern.match(text).hasMatch();
}

// Keys are checked in the order Target, Source, Size, SHA256, stopping at the first failure, so
// entry can be left partly filled. Name falls back to the target.
bool readFile(const QString &sectionName, const QMap<QString, QString> &keys, const KeyLines &lines, const QUrl &controlUrl,
              FileEntry *entry, QString *error)
{
    auto fail = [&](const QString &key, const QString &what) {
        *error = whereIs(lines, sectionName, key) + QStringLiteral("：") + what;
        return false;
    };
    entry->target = keys.value(QStringLiteral("TARGET"));
    if (!isSafeTarget(entry->target))
        return fail(QStringLiteral("Target"), QStringLiteral("Target は、プログラムのフォルダの中を指す相対パスでなければなりません。"));
    entry->name = keys.value(QStringLiteral("NAME"), entry->target);
    const QString source = keys.value(QStringLiteral("SOURCE"));
    // StrictMode makes a malformed reference invalid instead of repairing it. A relative Source
    // resolves against the control file's own URL, while an absolute one replaces it.
    const QUrl relative(source, QUrl::StrictMode);
    if (source.isEmpty() || !relative.isValid())
        return fail(QStringLiteral("Source"), QStringLiteral("Source がありません。"));
    entry->source = controlUrl.resolved(relative);
    QString why;
    if (!isAllowedUrl(entry->source, &why))
        return fail(QStringLiteral("Source"), QStringLiteral("Source は使えません: ") + why);
    // A missing Size reads as empty text, fails toLongLong and is reported like a negative one.
    bool ok = false;
    entry->size = keys.value(QStringLiteral("SIZE")).toLongLong(&ok);
    if (!ok || entry->size < 0)
        return fail(QStringLiteral("Size"), QStringLiteral("Size が正しくありません。"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString sha = keys.value(QStringLiteral("SHA256"));
    if (!hex.match(sha).hasMatch())
        return fail(QStringLiteral("SHA256"), QStringLiteral("SHA256 が正しくありません（16進数64桁）。"));
    // The digest is stored in lower case, so upper- and lower-case hex in the file give the same
    // bytes.
    entry->sha256 = sha.toLower().toLatin1();
    return true;
}

} // namespace

bool parseControlFile(const QByteArray &data, const QUrl &controlUrl, ControlFile *out, QString *error)
{
    // Cleared first so that the isEmpty test after the [Update] checks can tell whether readKeys
    // already set a reason; out is written only on success.
    error->clear();
    // The size limit is checked before any decoding.
    if (data.size() > kMaxControlFileSize) {
        *error = QStringLiteral("制御ファイルが大きすぎます。");
        return false;
    }
    // A stateless decoder reports any invalid UTF-8 sequence through hasError after the single
    // decode.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError()) {
        *error = QStringLiteral("制御ファイルが UTF-8 のテキストではありません。");
        return false;
    }
    // The byte order mark is removed so that a heading on the first line is recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Only CRLF is folded; a lone trailing carriage return is later removed by trimmed().
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    QList<Section> sections;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Lines before the first heading must be blank or comments; after it every line belongs to the
    // latest heading. A section name that repeats in any case is refused.
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isHeading(lines.at(i), &name)) {
            for (const Section &s : std::as_const(sections))
                if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
                    *error = QStringLiteral("制御ファイルの [%1] が二つあります。").arg(name);
                    return false;
                }
            sections.append({name, i + 1, {}});
        } else if (!sections.isEmpty()) {
            sections.last().lines << lines.at(i);
        } else if (!isComment(lines.at(i))) {
            *error = QStringLiteral("制御ファイル %1 行目「%2」を読めません。").arg(i + 1).arg(lines.at(i).trimmed().left(80));
            return false;
        }
    }
    auto find = [&](const QString &name) -> const Section * {
        for (const Section &s : std::as_const(sections))
            if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    };

    const Section *head = find(QStringLiteral("Update"));
    QMap<QString, QString> keys;
    KeyLines keyLines;
    // A missing [Update] section or a wrong SIGNATURE gets the no-signature message, while a
    // reason from readKeys is kept as it is.
    if (!head || !readKeys(*head, &keys, &keyLines, error) || keys.value(QStringLiteral("SIGNATURE")) != QStringView(kSignature)) {
        if (error->isEmpty())
            *error = QStringLiteral("更新の制御ファイルではありません（署名がありません）。");
        return false;
    }
    ControlFile result;
    // NewVersion is required, since empty text fails isVersion.
    result.newVersion = keys.value(QStringLiteral("NEWVERSION"));
    if (!isVersion(result.newVersion)) {
        *error = whereIs(keyLines, head->name, QStringLiteral("NewVersion"))
                 + QStringLiteral("：NewVersion は 1.2.0.0 のような数字で書いてください。");
        return false;
    }
    // Written by hand: one-digit days, months and hours as well as two-digit ones.
    const QString date = keys.value(QStringLiteral("DATE"));
    // Time defaults to 00:00 and is read only when Date is present; a Time without a Date is
    // ignored.
    const QString time = keys.value(QStringLiteral("TIME"), QStringLiteral("00:00"));
    if (!date.isEmpty()) {
        // Day comes first; "H:mm" accepts 9:05 and 19:05 but wants two-digit minutes.
        const QDate day = QDate::fromString(date, QStringLiteral("d/M/yyyy"));
        const QTime clock = QTime::fromString(time, QStringLiteral("H:mm"));
        // When both are unreadable, the message points at Date.
        if (!day.isValid() || !clock.isValid()) {
            *error = whereIs(keyLines, head->name, day.isValid() ? QStringLiteral("Time") : QStringLiteral("Date"))
                     + QStringLiteral("を読めません。Date は 日/月/年（例 1/12/2026）、Time は 時:分（例 9:05）で書いてください。");
            return false;
        }
        result.published = QDateTime(day, clock);
    }
    result.whatsNew = freeText(find(QStringLiteral("WhatsNew")));
    result.license = freeText(find(QStringLiteral("License")));

    // Only File followed by one to four digits, in any case, makes a file section; names such as
    // "Files" are skipped.
    static const QRegularExpression fileSection(QStringLiteral("^File(\\d{1,4})$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<std::pair<int, FileEntry>> files;
    for (const Section &s : std::as_const(sections)) {
        const QRegularExpressionMatch m = fileSection.match(s.name);
        if (!m.hasMatch())
            continue;
        QMap<QString, QString> fileKeys;
        KeyLines fileLines;
        FileEntry entry;
        // Each file section gets fresh key maps, so the same key may appear in different sections.
        if (!readKeys(s, &fileKeys, &fileLines, error) || !readFile(s.name, fileKeys, fileLines, controlUrl, &entry, error))
            return false;
        // Targets compare exactly, with case counting.
        for (const auto &other : std::as_const(files))
            if (other.second.target == entry.target) {
                *error = QStringLiteral("制御ファイルに同じ Target（%1）が二つあります。").arg(entry.target);
                return false;
            }
        files.append({m.captured(1).toInt(), entry});
    }
    // Files are ordered by their number rather than their place in the file, so File2 comes before
    // File10.
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &f : std::as_const(files))
        result.files << f.second;
    *out = result;
    return true;
}

// https with a host passes; plain http passes only for a loopback address or the name localhost;
// every other scheme is refused. why may be null.
bool isAllowedUrl(const QUrl &url, QString *why)
{
    auto refuse = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return refuse(QStringLiteral("https:// のアドレスではありません（%1）。").arg(loggableUrl(url)));
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("アドレスが正しくありません（%1）。").arg(loggableUrl(url)));
    if (scheme == QLatin1String("https"))
        return true;
    const QHostAddress address(url.host());
    const bool loopback = address.isNull() ? url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                                           : address.isLoopback();
    if (loopback)
        return true;
    return refuse(QStringLiteral("暗号化されない http:// では更新しません。https:// のアドレスを指定してください（%1）。")
                      .arg(loggableUrl(url)));
}

// Accepts a relative path with '/' separators and no backslash, ':' or control character, so drive
// letters and schemes fail. "bin/app.exe" passes, while "../x", "a//b" and "C:/x" fail.
bool isSafeTarget(const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.contains(QLatin1Char('\\'))
        || target.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : target)
        if (c.category() == QChar::Other_Control)
            return false;
    // The update itself writes "<target>.new" and "<target>.bak" beside each file.
    if (target.endsWith(QLatin1String(".new"), Qt::CaseInsensitive) || target.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive))
        return false;
    // A trailing slash leaves an empty last segment, so "a/" fails as well.
    const QStringList parts = target.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &p) {
        return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..");
    });
}

int compareVersions(const QString &a, const QString &b, bool *ok)
{
    *ok = isVersion(a) && isVersion(b);
    if (!*ok)
        return 0;
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i) {
        const int x = i < pa.size() ? pa.at(i).toInt() : 0;
        const int y = i < pb.size() ? pb.at(i).toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// User info, query and fragment are dropped from the shown address, so they stay out of messages.
QString loggableUrl(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

} // namespace update
