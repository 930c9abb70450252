/*
 * Shows three tables of a built ReportData in one dialog, each as a read-only grid under its own
 * caption, stacked in the order the constructor adds them. The fill template walks each row's
 * fields through ReportFields::Visit into a CellCollector, which records the field name and turns
 * the value into cell text. The first row's names become the column headers. addGrid makes the
 * caption and grid and appends both to the dialog's vertical layout.
 */
#include "printdialogs/tdebugform.h"

#include "reports/reportdata.h"
#include "reports/reportfields.h"
#include "reports/reportprintinfo.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Collects one row's fields as column names and texts.
class CellCollector
{
public:
    template<typename T>
    void field(const char *name, const std::optional<T> &value)
    {
        // Strings have their CR LF breaks turned into " / ", so a multi-line value stays on one
        // line in its cell. Other types go through NumberText as a double. An empty optional gives
        // an empty cell.
        if constexpr (std::is_same_v<T, QString>)
            add(name, value ? QString(*value).replace(QLatin1String("\r\n"), QLatin1String(" / ")) : QString());
        else
            add(name, value ? ReportFields::NumberText(double(*value)) : QString());
    }
    void date(const char *name, const std::optional<double> &value)
    {
        // A missing date is passed to ShortDate as 0 rather than left blank.
        add(name, ReportPrintInfo::ShortDate(value.value_or(0)));
    }

    QStringList names;
    QStringList texts;

private:
    void add(const char *name, const QString &text)
    {
        names << QLatin1String(name);
        texts << text;
    }
};

template<typename Row>
void fill(QTableWidget *grid, const std::vector<Row> &rows)
{
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        CellCollector cells;
        ReportFields::Visit(rows[size_t(r)], cells);
        // Headers come only from the first row, so every row of one type is expected to visit the
        // same fields. An empty vector leaves the grid with no rows and no columns.
        if (r == 0) {
            grid->setColumnCount(int(cells.names.size()));
            grid->setHorizontalHeaderLabels(cells.names);
        }
        for (int c = 0; c < int(cells.texts.size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(cells.texts.at(c)));
    }
    grid->resizeColumnsToContents();
}

} // namespace

TDebugForm::TDebugForm(const ReportData &report, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("DebugForm"));
    // A layout built with the dialog as parent becomes its layout, which addGrid then reaches
    // through layout().
    new QVBoxLayout(this);
    fill(addGrid("BasicHoukokuGrid", QStringLiteral("DBからとってきた各行 ＋ 小計")), report.BasicHoukoku);
    fill(addGrid("BasicSoukatsuGrid", QStringLiteral("小計ごとに正規の保険料率(？)かけて保険料とか算出")), report.BasicSoukatsu);
    fill(addGrid("FormatedSoukatsuGrid", QStringLiteral("総括表へ出力用のデータの集まり")), report.FormatedSoukatsu);
    resize(1100, 760);
}

QTableWidget *TDebugForm::addGrid(const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, this);
    auto *grid = new QTableWidget(this);
    grid->setObjectName(QLatin1String(name));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is one font line high plus 4 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    layout()->addWidget(label);
    layout()->addWidget(grid);
    return grid;
}
