#include "works/worksimport.h"

#include "data/maindm.h"
#include "fb/error.h"
#include "fb/query.h"
#include "fb/transaction.h"
#include "platform/stopsignals.h"
#include "works/exchangefileerror.h"
#include "works/importfilereader.h"
#include "works/koujicalc.h"
#include "works/koujidetail.h"
#include "works/koujiimportrow.h"
#include "works/mikankoujidetail.h"
#include "works/workstore.h"

#include <algorithm>
#include <functional>

namespace WorksImport {
namespace {

const QString kInsertKouji = QStringLiteral(
    "INSERT INTO T_KOUJI (KOUJI_ID, ROU_ID, MIKANRYOU, INDUST_ID, KOUJI_NAME, KOUJI_ADDRESS, \"BEGIN\", \"END\", "
    "UKEOI_GAKU, UKEOI_INC, UKEOI_DEC, UKEOI, ROUMURITSU, CHINGIN, KAITEI_ID, MATOME) "
    "VALUES (:KOUJI_ID, :ROU_ID, 'F', :INDUST_ID, :KOUJI_NAME, :KOUJI_ADDRESS, :BEGIN_DATE, "
    ":END_DATE, :UKEOI_GAKU, :UKEOI_INC, :UKEOI_DEC, :UKEOI, :ROUMURITSU, :CHINGIN, :KAITEI_ID, "
    ":MATOME)");
// MIKANRYOU goes into the statement as a literal. The keys are taken from the generator in
// growing blocks and bound, which costs the engine less than a generator call and a returned
// row per line.

// Keys for the rows of one import, a block at a time.
class KoujiIds
{
public:
    explicit KoujiIds(TMainDM &dm)
        : m_store(dm.IBDatabase(), dm.IBTransaction())
    {
    }
    int next()
    {
        if (m_next > m_last) {
            m_block = std::min(m_block * 2, 1024);
            m_next = m_store.reserveKoujiIds(m_block);
            m_last = m_next + m_block - 1;
        }
        return m_next++;
    }

private:
    WorkStore m_store;
    int m_block = 8;
    int m_next = 1;
    int m_last = 0;
};

// What the failure list shows of a line cut at the length limit.
QString tooLongEntry(const ImportFileReader::Line &line)
{
    return QStringLiteral("行が長すぎる（%1バイト）：%2…").arg(line.byteLength).arg(line.text.left(100));
}

void addFailure(Result &result, const QString &entry)
{
    ++result.failureCount;
    if (result.failures.size() < MaxListedFailures)
        result.failures.append(entry);
}

// Runs the line loop as one unit on the main transaction. handle returns the failure entry
// of a refused line, or an empty text when it posted the line with the insert statement; it
// is given the line's number in the file, empty lines counted.
Result runImport(TMainDM &dm, ImportFileReader &reader, const std::function<int()> &insertedId,
                 const std::function<QString(const QString &line, int lineNumber)> &handle)
{
    Result result;
    try {
        fb::TransactionGuard unit(dm.IBTransaction());
        ImportFileReader::Line line;
        while (reader.Next(line)) {
            platform::throwIfStopRequested();
            if (line.byteLength == 0)
                continue;
            if (line.tooLong) {
                addFailure(result, tooLongEntry(line));
                continue;
            }
            const QString failure = handle(line.text, int(reader.LineNumber()));
            if (failure.isEmpty()) {
                ++result.successCount;
                result.insertedIds << insertedId();
            } else {
                addFailure(result, failure);
            }
        }
        platform::throwIfStopRequested();
        unit.commit();
        result.committed = true;
        return result;
    } catch (const platform::Interrupted &) {
        throw; // rolled back on the way out
    } catch (const fb::Error &e) {
        // The engine refused because the program is being stopped: that is the stop, not a fault.
        if (platform::stopRequested())
            throw platform::Interrupted();
        result.error = e.message();
    } catch (const ExchangeFileError &e) {
        result.error = e.message();
    } catch (const std::exception &e) {
        result.error = QString::fromLocal8Bit(e.what());
    }
    result.committed = false;
    result.successCount = 0;
    result.insertedIds.clear();
    return result;
}

} // namespace

QString Result::SummaryText() const
{
    QString text = QStringLiteral("成功：%1").arg(successCount);
    if (failureCount > 0)
        text += QStringLiteral("\r\n失敗：%1").arg(failureCount);
    return text;
}

QString Result::FailureText() const
{
    QString text = failures.join(QLatin1String("\r\n"));
    if (failureCount > failures.size())
        text += QStringLiteral("\r\n…ほか%1件").arg(failureCount - failures.size());
    return text;
}

Result ImportKoujiFile(TMainDM &dm, int rouId, const KoujiLookups &lookups, bool recalc, ImportFileReader &reader)
{
    fb::Query insert(dm.IBDatabase(), dm.IBTransaction());
    insert.setSql(kInsertKouji);
    // The number every row of the file goes to is bound once; a filled row carries the same.
    insert.setInt(QStringLiteral("ROU_ID"), rouId);
    // Found once, set per line.
    const fb::Query::Slot koujiIdSlot = insert.slot(QStringLiteral("KOUJI_ID"));
    const fb::Query::Slot industIdSlot = insert.slot(QStringLiteral("INDUST_ID"));
    const fb::Query::Slot nameSlot = insert.slot(QStringLiteral("KOUJI_NAME"));
    const fb::Query::Slot addressSlot = insert.slot(QStringLiteral("KOUJI_ADDRESS"));
    const fb::Query::Slot beginSlot = insert.slot(QStringLiteral("BEGIN_DATE"));
    const fb::Query::Slot endSlot = insert.slot(QStringLiteral("END_DATE"));
    const fb::Query::Slot ukeoiGakuSlot = insert.slot(QStringLiteral("UKEOI_GAKU"));
    const fb::Query::Slot ukeoiIncSlot = insert.slot(QStringLiteral("UKEOI_INC"));
    const fb::Query::Slot ukeoiDecSlot = insert.slot(QStringLiteral("UKEOI_DEC"));
    const fb::Query::Slot ukeoiSlot = insert.slot(QStringLiteral("UKEOI"));
    const fb::Query::Slot ritsuSlot = insert.slot(QStringLiteral("ROUMURITSU"));
    const fb::Query::Slot chinginSlot = insert.slot(QStringLiteral("CHINGIN"));
    const fb::Query::Slot kaiteiSlot = insert.slot(QStringLiteral("KAITEI_ID"));
    const fb::Query::Slot matomeSlot = insert.slot(QStringLiteral("MATOME"));
    TKoujiDetail detail;
    KoujiImportRow row;
    KoujiIds ids(dm);
    int koujiId = 0;
    return runImport(dm, reader, [&] { return koujiId; }, [&](const QString &line, int lineNumber) -> QString {
        if (!detail.Parse(line))
            return line;
        if (const QString order = KoujiCalc::PeriodOrderImportReason(detail.BEGIN, detail.END, lineNumber); !order.isEmpty())
            return order + QStringLiteral("：") + line;
        const QString reason = row.FillFrom(detail, rouId, lookups, recalc);
        if (!reason.isEmpty())
            return reason + QStringLiteral("：") + line;
        Q_ASSERT(row.ROU_ID == rouId && row.MIKANRYOU == QLatin1String("F"));
        koujiId = ids.next();
        insert.setInt(koujiIdSlot, koujiId);
        insert.setInt(industIdSlot, row.INDUST_ID);
        insert.setText(nameSlot, row.KOUJI_NAME);
        insert.setText(addressSlot, row.KOUJI_ADDRESS);
        insert.setDate(beginSlot, row.BEGIN);
        insert.setDate(endSlot, row.END);
        insert.setInt(ukeoiGakuSlot, row.UKEOI_GAKU);
        insert.setInt(ukeoiIncSlot, row.UKEOI_INC);
        insert.setInt(ukeoiDecSlot, row.UKEOI_DEC);
        insert.setInt(ukeoiSlot, row.UKEOI);
        insert.setDouble(ritsuSlot, row.ROUMURITSU);
        insert.setInt(chinginSlot, row.CHINGIN);
        insert.setInt(kaiteiSlot, row.KAITEI_ID);
        insert.setText(matomeSlot, row.MATOME);
        insert.execute();
        return QString();
    });
}

Result ImportMikanKoujiFile(TMainDM &dm, int rouId, ImportFileReader &reader)
{
    fb::Query insert(dm.IBDatabase(), dm.IBTransaction());
    TMikanKoujiDetail detail;
    return runImport(dm, reader, [&] { return insert.asInt(QStringLiteral("KOUJI_ID")); }, [&](const QString &line, int lineNumber) -> QString {
        if (!detail.Parse(line))
            return line;
        if (const QString order = KoujiCalc::PeriodOrderImportReason(detail.S_BEGIN, detail.S_END, lineNumber); !order.isEmpty())
            return order + QStringLiteral("：") + line;
        const QString reason = MikanKoujiTooLongReason(detail);
        if (!reason.isEmpty())
            return reason + QStringLiteral("：") + line;
        // Texts as read, an empty one stored empty; a date of 0 stores null.
        WorkRow work;
        work.rouId = rouId;
        work.sJigyouBangou = detail.S_JIGYOU_BANGOU;
        work.sKoujiName = detail.S_KOUJI_NAME;
        work.sKoujiAddress = detail.S_KOUJI_ADDRESS;
        work.sBegin = detail.S_BEGIN;
        work.sEnd = detail.S_END;
        work.sHacchusha = detail.S_HACCHUSHA;
        work.sUkeoiGaku = detail.S_UKEOI_GAKU;
        work.mikanryou = QStringLiteral("T");
        work.pBegin = detail.P_BEGIN;
        WorkStore::prepareCommencedInsert(insert, work);
        insert.execute();
        return QString();
    });
}

QString CancelledMessage()
{
    return QStringLiteral("インポート中止：実行をキャンセルしました。");
}

QString FailedMessage()
{
    return QStringLiteral("インポート失敗：実行をキャンセルしました。");
}

QString FinishedMessage()
{
    return QStringLiteral("インポートが終了しました");
}

} // namespace WorksImport
