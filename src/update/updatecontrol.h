#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

// The control file an update server publishes ("tesorin.inf") and the rules every address and
// file name taken from it must pass before anything is fetched or written.
//
// Format (UTF-8, lines of an INI file; section and key names without regard to case):
//   [Update]   Signature=WebUpdate, NewVersion=1.2.0.0, optional Date=d/m/yyyy, Time=h:mm
//              (day, month and hour of one or two digits)
//   [WhatsNew] and [License]: free text, every line up to the next section heading
//   [File1], [File2], ...: Name (shown), Source (address, relative to the control file),
//              Target (path inside the program folder), Size (bytes), SHA256 (64 hex digits)
namespace update {

struct FileEntry
{
    QString name;
    QString target;
    QUrl source;
    QByteArray sha256; // lower-case hex
    qint64 size = 0;
};

struct ControlFile
{
    QString newVersion;
    QDateTime published; // invalid when the file gives no date
    QString whatsNew;
    QString license;
    QList<FileEntry> files;
};

// The signature a control file must carry; anything else (a proxy's error page, a file of
// another program) is not read.
inline constexpr char16_t kSignature[] = u"WebUpdate";
// Larger files are not control files.
inline constexpr qint64 kMaxControlFileSize = 1 << 20;

// Reads a control file fetched from `controlUrl`. Returns false with the reason in `error`
// when the file is malformed or names an address or a target that is not allowed.
bool parseControlFile(const QByteArray &data, const QUrl &controlUrl, ControlFile *out, QString *error);

// HTTPS only; plain HTTP only to the loopback address (a server on this machine).
bool isAllowedUrl(const QUrl &url, QString *why = nullptr);

// A relative path that stays inside the program folder.
bool isSafeTarget(const QString &target);

// Dotted numbers of one to four parts ("1.0.2.0"). Returns <0, 0 or >0; `ok` is false (and
// the result 0) when either text is not such a version.
int compareVersions(const QString &a, const QString &b, bool *ok);

// The address as it may appear in a log: without user, password, query or fragment.
QString loggableUrl(const QUrl &url);

} // namespace update
