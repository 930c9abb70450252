#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ImportFileReader;
class KoujiLookups;
class TMainDM;

// Import of works exchange files into one labour insurance number. Each import is one unit on
// the data module's transaction: usable lines become rows (keys from KOUJI_ID_GEN), refused
// lines are listed, and the whole is committed (context kept) at the end; a database or read
// failure rolls everything back, so nothing of the file stays.
namespace WorksImport {

// At most this many failure entries are kept; the rest are only counted.
inline constexpr int MaxListedFailures = 10000;

struct Result
{
    bool committed = false;
    int successCount = 0;
    qint64 failureCount = 0;
    QStringList failures; // one entry per refused line, in file order (see MaxListedFailures)
    QString error;        // why the import was rolled back
    QList<int> insertedIds; // KOUJI_ID of each row written, in file order (empty unless committed)

    // "成功：n", and a second line "失敗：m" when anything failed.
    QString SummaryText() const;
    // The failure entries one per line, with a last line for those not listed.
    QString FailureText() const;
};

// reader must be open (ImportFileReader::Open() succeeded). Failures are in the result; the
// one exception is platform::Interrupted, thrown between lines once a stop is asked, after
// which nothing of the file is stored.
Result ImportKoujiFile(TMainDM &dm, int rouId, const KoujiLookups &lookups, bool recalc,
                       ImportFileReader &reader);
Result ImportMikanKoujiFile(TMainDM &dm, int rouId, ImportFileReader &reader);

// Messages the editors show around an import.
QString CancelledMessage(); // インポート中止：実行をキャンセルしました。
QString FailedMessage();    // インポート失敗：実行をキャンセルしました。
QString FinishedMessage();  // インポートが終了しました

} // namespace WorksImport
