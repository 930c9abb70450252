/*
 * Writes the report as JSON by hand into one QByteArray. ToJson writes the header scalars, then
 * appendRows writes each row list, handing every row to ReportFields::Visit with an ObjectWriter
 * as the visitor, so keys come out in the order Visit fixes. Every writer appends straight into
 * the shared buffer, so one row object must be closed before the next opens. Numbers go through
 * NumberText and strings through appendString, giving one row object per line at four-space
 * indent.
 */
#include "reports/reportjson.h"

#include "calendar/datevalue.h"
#include "reports/reportdata.h"
#include "reports/reportfields.h"

namespace {

void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c.unicode() < 0x20)
                out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
            else
                out += QString(c).toUtf8();
        }
    }
    out += '"';
}

// Visitor for ReportFields::Visit that writes one row as a single-line JSON object. The
// constructor writes the opening brace and finish() the closing one, so finish() has to follow the
// visit.
class ObjectWriter
{
public:
    explicit ObjectWriter(QByteArray &out)
        : m_out(out)
    {
        m_out += '{';
    }
    void finish() { m_out += '}'; }

    // int, qint64 and double all pass through double so that NumberText can drop the point from
    // whole values: 12.0 is written 12, 7.72 stays 7.72. An unset value is null for strings and
    // numbers alike.
    template<typename T>
    void field(const char *name, const std::optional<T> &value)
    {
        key(name);
        if (!value)
            m_out += "null";
        else if constexpr (std::is_same_v<T, QString>)
            appendString(m_out, *value);
        else
            m_out += ReportFields::NumberText(double(*value)).toLatin1();
    }
    // Date values are written as quoted yyyy-MM-dd strings via calendar::toQDate. An unset date is
    // a bare null, not a string.
    void date(const char *name, const std::optional<double> &value)
    {
        key(name);
        if (!value)
            m_out += "null";
        else
            appendString(m_out, calendar::toQDate(*value).toString(QStringLiteral("yyyy-MM-dd")));
    }

private:
    // The comma goes before every key but the first; m_first remembers whether this object has a
    // key yet.
    void key(const char *name)
    {
        if (!m_first)
            m_out += ", ";
        m_first = false;
        m_out += '"';
        m_out += name;
        m_out += "\": ";
    }

    QByteArray &m_out;
    bool m_first = true;
};

// An empty list gives "[]" on the key's own line. The comma after the array is always written,
// which holds because ToJson writes the contribution object after both arrays.
template<typename Row>
void appendRows(QByteArray &out, const char *name, const std::vector<Row> &rows)
{
    out += "  \"";
    out += name;
    out += "\": [";
    bool first = true;
    for (const Row &row : rows) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        ObjectWriter w(out);
        ReportFields::Visit(row, w);
        w.finish();
    }
    // For two rows this yields "[\n    {...},\n    {...}\n  ],\n"; for none it yields "[],\n".
    out += rows.empty() ? "],\n" : "\n  ],\n";
}

} // namespace

namespace ReportJson {

// Keys come in a fixed order: fiscal_year, rou_id, rou_number only when given, the two arrays,
// then contribution, which carries no comma and closes the top-level object.
QByteArray ToJson(const ReportData &data, const QString &rouNumber)
{
    QByteArray out = "{\n";
    out += "  \"fiscal_year\": " + QByteArray::number(data.FiscalYear) + ",\n";
    out += "  \"rou_id\": " + QByteArray::number(data.ROU_ID) + ",\n";
    if (!rouNumber.isEmpty()) {
        out += "  \"rou_number\": ";
        appendString(out, rouNumber);
        out += ",\n";
    }
    appendRows(out, "report_rows", data.BasicHoukoku);
    appendRows(out, "summary_lines", data.FormatedSoukatsu);
    // The wage total and rate are doubles and go through NumberText; Gaku is written with
    // QByteArray::number as it stands.
    out += "  \"contribution\": {\"wage_total_thousands\": "
        + ReportFields::NumberText(data.Ippan.ChinginTotal).toLatin1()
        + ", \"rate\": " + ReportFields::NumberText(data.Ippan.Ritsu).toLatin1()
        + ", \"amount\": " + QByteArray::number(data.Ippan.Gaku) + "}\n}\n";
    return out;
}

} // namespace ReportJson
