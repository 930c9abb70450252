/*
 * Presents WorkRow values as a read-only Qt table whose columns come from the ColumnSpec list
 * given at construction. setRows replaces all rows through a model reset. data maps each model
 * column to its Column and formats the row's field through displayText. Numeric columns are
 * right-aligned and Matome is centred.
 */
#include "works/worklistmodel.h"

#include "calendar/datevalue.h"
#include "works/exchangefields.h"
#include "works/koujicalc.h"

#include <QDate>

namespace {

// A null amount gives empty text, so a missing value is not shown as 0.
QString amount(const std::optional<qint32> &value)
{
    return value ? KoujiCalc::FormatThousands(*value) : QString();
}

QString number(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QString();
}

// A day count that yields no valid QDate shows as empty text; a valid one shows only the year and
// month.
QString month(double date)
{
    const QDate d = calendar::toQDateOrNull(date);
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM")) : QString();
}

} // namespace

WorkListModel::WorkListModel(const QList<ColumnSpec> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
}

void WorkListModel::setRows(const QList<WorkRow> &rows)
{
    // The whole row list is swapped at once, so views must drop every index and selection; the
    // reset tells them to.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QList<int> WorkListModel::koujiIds() const
{
    QList<int> ids;
    ids.reserve(m_rows.size());
    for (const WorkRow &r : m_rows)
        ids << r.koujiId;
    return ids;
}

// This is a linear search, so if a Column were listed twice the first match would win.
int WorkListModel::indexOf(Column column) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).column == column)
            return i;
    }
    return -1;
}

QString WorkListModel::displayText(const WorkRow &r, Column column)
{
    switch (column) {
    case IndustCode: return number(r.industCode);
    case IndustSub: return number(r.industSub);
    case KoujiName: return r.koujiName;
    case KoujiAddress: return r.koujiAddress;
    case Begin: return ExchangeFields::FormatDate(r.begin);
    case End: return ExchangeFields::FormatDate(r.end);
    case UkeoiGaku: return amount(r.ukeoiGaku);
    case UkeoiInc: return amount(r.ukeoiInc);
    case UkeoiDec: return amount(r.ukeoiDec);
    case Ukeoi: return amount(r.ukeoi);
    case RoumuRitsu: return r.roumuRitsu ? ExchangeFields::FormatRatio(*r.roumuRitsu) : QString();
    case Chingin: return amount(r.chingin);
    // Only a stored "T" shows as 1; "F" and an empty (null) value both show as empty text.
    case Matome: return r.matome == QLatin1String("T") ? QStringLiteral("1") : QString();
    case SJigyouBangou: return r.sJigyouBangou.value_or(QString());
    case SKoujiName: return r.sKoujiName.value_or(QString());
    case SKoujiAddress: return r.sKoujiAddress.value_or(QString());
    case SBegin: return ExchangeFields::FormatDate(r.sBegin);
    case SEnd: return ExchangeFields::FormatDate(r.sEnd);
    case PBegin: return month(r.pBegin);
    case SUkeoiGaku: return amount(r.sUkeoiGaku);
    case SHacchusha: return r.sHacchusha.value_or(QString());
    }
    // This is reached only for a value outside the enum, because every case above returns.
    return QString();
}

bool WorkListModel::isNumeric(Column column)
{
    switch (column) {
    case IndustCode:
    case IndustSub:
    case UkeoiGaku:
    case UkeoiInc:
    case UkeoiDec:
    case Ukeoi:
    case RoumuRitsu:
    case Chingin:
    case SUkeoiGaku:
        return true;
    default:
        return false;
    }
}

int WorkListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int WorkListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant WorkListModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the current rows or columns return no data instead of reading out of range.
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Column column = m_columns.at(index.column()).column;
    if (role == Qt::DisplayRole)
        return displayText(m_rows.at(index.row()), column);
    // Columns that are neither numeric nor Matome return an invalid QVariant and take the view's
    // default alignment.
    if (role == Qt::TextAlignmentRole) {
        if (isNumeric(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (column == Matome)
            return QVariant::fromValue(Qt::AlignCenter);
    }
    return {};
}

QVariant WorkListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, non-display roles and out-of-range sections fall back to the base class,
    // which numbers the rows.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns.at(section).heading;
}
