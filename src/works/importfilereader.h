#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Reads a works exchange file line by line (a line ends at CR, LF or CR LF) without holding
// more than one line and one read buffer, so a file of any size keeps memory flat. A line
// longer than MaxLineBytes is cut there and flagged instead of being kept whole.
class ImportFileReader
{
public:
    // Far beyond any real line (13 fields, the longest texts 120 bytes, quotes doubled).
    static constexpr qsizetype MaxLineBytes = 8192;

    struct Line
    {
        QString text;          // the decoded line (for a cut line: its beginning)
        bool tooLong = false;  // longer than MaxLineBytes
        qint64 byteLength = 0; // the whole line's length in bytes
    };

    explicit ImportFileReader(const QString &path);

    // Opens the file and reads it through once to make sure it is Shift-JIS (CP932) text.
    // Returns an empty text when it can be imported, otherwise what the user reads:
    // CannotReadMessage() when it cannot be read, an encoding refusal naming the cause.
    // Throws platform::Interrupted when a stop is asked on the way.
    QString Open();
    // The next line; false at the end. Throws ExchangeFileError when reading fails or the
    // file changed into something that is no longer CP932 since Open().
    bool Next(Line &line);
    // The number in the file of the line Next gave last, from 1.
    qint64 LineNumber() const { return m_lineNumber; }

    static QString CannotReadMessage();

private:
    bool nextBytes(QByteArray &bytes, qint64 &length, bool &tooLong);
    bool fill();
    void rewind();

    QString m_path;
    QFile m_file;
    QByteArray m_buffer;
    QByteArray m_lineBytes; // the bytes of the line Next reads, its room kept from line to line
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_skipLf = false; // a CR ended the last line; an LF right after it belongs to it
    qint64 m_lineNumber = 0;
};
