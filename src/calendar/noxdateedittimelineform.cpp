/*
 * A dialog showing what a birth date leads to: kindergarten through university by April-to-March
 * school years, and social-insurance ages. Each row shows its date range and a mark when the range
 * holds the base date, which is today unless set. SetBirthDate and SetBaseDate store their value
 * and call Refresh, which rebuilds the two labels and the tree. Rows are passed as
 * "name;range;mark" text that AddRow splits into columns. A range wrapped in <u></u> becomes
 * underlined text.
 */
#include "calendar/noxdateedittimelineform.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateutils.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace NoxDateUtils;

namespace {

// Marks a row whose range contains the reference date.
const QString kHitMark = QStringLiteral("該当");

// firstYear counts school years from the first kindergarten year; kindergarten picks the sub-row
// names from kKindergartenYears.
struct Stage
{
    const char16_t *name;
    int firstYear;  // school years after the first kindergarten year
    int years;
    bool kindergarten;
};

// The stages follow without gaps: 0+3=3, 3+6=9, 9+3=12, 12+3=15.
constexpr Stage kStages[] = {
    {u"幼稚園(3年)", 0, 3, true},
    {u"小学校", 3, 6, false},
    {u"中学校", 9, 3, false},
    {u"高校", 12, 3, false},
    {u"大学(四年制)", 15, 4, false},
};

// Indexed by sub-row, so it needs as many entries as a kindergarten stage has years.
constexpr const char16_t *kKindergartenYears[] = {u"年少", u"年中", u"年長"};

// A school year runs from 1 April to 31 March of the next year; 2020 gives 2020-04-01 to
// 2021-03-31.
double schoolYearStart(int year)
{
    return calendar::toDateValue(QDate(year, 4, 1));
}

double schoolYearEnd(int year)
{
    return calendar::toDateValue(QDate(year + 1, 3, 31));
}

// One month earlier, the day cut to the length of that month.
double monthBefore(double date)
{
    // QDate clamps the day, so 31 March gives the last day of February.
    return calendar::toDateValue(calendar::toQDate(date).addMonths(-1));
}

double dayBefore(double date)
{
    return calendar::toDateValue(calendar::toQDate(date).addDays(-1));
}

} // namespace

TNoxDateEditTimeLineForm::TNoxDateEditTimeLineForm(QWidget *parent)
    : QDialog(parent)
    , m_birthDateLabel(new QLabel(this))
    , m_ageLabel(new QLabel(this))
    , m_tree(new QTreeWidget(this))
    , m_baseDate(calendar::toDateValue(calendar::today()))
{
    setObjectName(QStringLiteral("NoxDateEditTimeLineForm"));
    setWindowTitle(QStringLiteral("タイムライン"));
    // Stays on top so it shows above the window the picker was hidden from.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    m_birthDateLabel->setObjectName(QStringLiteral("BirthDateLabel"));
    m_ageLabel->setObjectName(QStringLiteral("AgeLabel"));
    for (QLabel *label : {m_birthDateLabel, m_ageLabel}) {
        // Rich text because RefreshLabels puts the values in <b>.
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
    }

    m_tree->setObjectName(QStringLiteral("TimelineTreeList"));
    m_tree->setColumnCount(3);
    m_tree->setHeaderLabels({QStringLiteral("区分"), QStringLiteral("日付範囲(標準)"), QString()});
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setAlternatingRowColors(true);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_tree->setColumnWidth(0, 140);
    m_tree->setColumnWidth(1, 250);
    m_tree->setColumnWidth(2, 30);
    m_tree->setMinimumHeight(fontMetrics().height() * 16);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_birthDateLabel);
    layout->addWidget(m_ageLabel);
    layout->addWidget(m_tree, 1);

    // With no birth date this fills only the labels; the tree stays empty.
    Refresh();
    // Widths for the longest texts a birth date can give, so nothing is cut off.
    const double widest = calendar::toDateValue(QDate(1988, 5, 15));
    const double previous = m_birthDate;
    // The sample date fills the tree so FitColumns can measure it. Restoring the date afterwards
    // leaves m_birthDate as it was, while the widths stay.
    SetBirthDate(widest);
    FitColumns();
    SetBirthDate(previous);
    adjustSize();
    // Centres the dialog on the available area of the parent's screen, or on its own screen
    // without a parent.
    if (const QScreen *screen = parent ? parent->screen() : this->screen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// Each column keeps its default width or the widest text plus padding, whichever is larger. Column
// 0 adds one indentation step per level, counting top-level rows as one because the root is
// decorated. The iterator also visits the children of collapsed rows.
void TNoxDateEditTimeLineForm::FitColumns()
{
    int widths[3] = {140, 250, 30};
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        int depth = 1;
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        for (int column = 0; column < 3; ++column) {
            const int indent = column == 0 ? depth * m_tree->indentation() : 0;
            const int text = QFontMetrics((*it)->font(column)).horizontalAdvance((*it)->text(column));
            widths[column] = qMax(widths[column], indent + text + padding);
        }
    }
    // The mark column gets 6/5 of the mark's width plus padding; a 40-pixel mark needs 48 plus
    // padding.
    const int hit = QFontMetrics(m_tree->font()).horizontalAdvance(kHitMark) * 6 / 5 + padding;
    widths[2] = qMax(widths[2], hit);
    int total = 0;
    for (int column = 0; column < 3; ++column) {
        m_tree->setColumnWidth(column, widths[column]);
        total += widths[column];
    }
    // The minimum width covers the columns, both frame sides and a vertical scroll bar, so no
    // horizontal scroll bar appears.
    m_tree->setMinimumWidth(total + 2 * m_tree->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TNoxDateEditTimeLineForm::SetBirthDate(double date)
{
    m_birthDate = date;
    Refresh();
}

void TNoxDateEditTimeLineForm::SetBaseDate(double date)
{
    m_baseDate = date;
    Refresh();
}

// A 0 at either end leaves that side open; both 0 give an empty string with no mark. A missing
// start is filled with nine ideographic spaces so the " - " lines up.
QString TNoxDateEditTimeLineForm::RangeText(double start, double end, bool underline, bool monthOnly) const
{
    if (start == 0 && end == 0)
        return QString();

    QString pattern = QStringLiteral("yyyy(gggee)/mm/dd");
    QDate first = start != 0 ? calendar::toQDate(start) : QDate();
    QDate last = end != 0 ? calendar::toQDate(end) : QDate();
    if (monthOnly) {
        // Three spaces stand for "/dd", so month-only ranges keep the width of full ones. The ends
        // widen to the first day of the first month and the last day of the last month.
        pattern = QStringLiteral("yyyy(gggee)/mm   ");
        if (first.isValid())
            first = QDate(first.year(), first.month(), 1);
        if (last.isValid())
            last = QDate(last.year(), last.month(), last.daysInMonth());
    }

    const QString startPart = first.isValid()
                                  ? FormatWareki(pattern, cdcAppNewest, calendar::toDateValue(first))
                                  : QString(9, QChar(0x3000));
    const QString endPart = last.isValid() ? FormatWareki(pattern, cdcSystemCalendar, calendar::toDateValue(last))
                                           : QString();
    QString text = startPart + QStringLiteral(" - ") + endPart;
    if (underline)
        text = QStringLiteral("<u>") + text + QStringLiteral("</u>");

    if (m_baseDate != 0) {
        // Whole days: the range ends with the last moment of its last day.
        const QDate base = calendar::toQDate(m_baseDate);
        // Both ends are inclusive and open ends have no bound. With base 2024-03-31, the range
        // 2023-04-01 to 2024-03-31 is marked.
        if ((!first.isValid() || first <= base) && (!last.isValid() || base <= last))
            text += QLatin1Char(';') + kHitMark;
    }
    return text;
}

void TNoxDateEditTimeLineForm::Refresh()
{
    RefreshLabels();
    RefreshTree();
}

void TNoxDateEditTimeLineForm::RefreshLabels()
{
    QString birth = QStringLiteral("生年月日:");
    QString age = QStringLiteral("年齢: ");
    if (m_birthDate != 0) {
        birth += QStringLiteral("<b>") + FormatWareki(QStringLiteral("yyyy(ggggee)/mm/dd"), cdcAppNewest, m_birthDate)
                 + QStringLiteral("</b>");
        age += QStringLiteral("<b>") + QString::number(AgeAt(m_birthDate, m_baseDate)) + QStringLiteral("歳</b> ")
               + FormatWareki(QStringLiteral("(基準日:yyyy/mm/dd)"), cdcDefault, m_baseDate);
    }
    m_birthDateLabel->setText(birth);
    m_ageLabel->setText(age);
}

void TNoxDateEditTimeLineForm::RefreshTree()
{
    m_tree->clear();
    if (m_birthDate == 0)
        return;

    const QDate birth = calendar::toQDate(m_birthDate);
    // Children born from 1 January to 1 April start school a year earlier than the others.
    const int firstYear = birth.year() + (birth < QDate(birth.year(), 4, 2) ? 3 : 4);

    for (const Stage &stage : kStages) {
        const int from = firstYear + stage.firstYear;
        // The stage row spans all its years, underlined. For example, elementary school from 2025
        // over 6 years ends 2031-03-31.
        QTreeWidgetItem *item = AddRow(nullptr, QString::fromUtf16(stage.name) + QLatin1Char(';')
                                                    + RangeText(schoolYearStart(from),
                                                                schoolYearEnd(from + stage.years - 1), true, false));
        for (int i = 0; i < stage.years; ++i) {
            const QString name = stage.kindergarten ? QString::fromUtf16(kKindergartenYears[i])
                                                    : QStringLiteral("%1年").arg(i + 1);
            AddRow(item, name + QLatin1Char(';')
                             + RangeText(schoolYearStart(from + i), schoolYearEnd(from + i), false, false));
        }
        // Stages start collapsed while the insurance group opens expanded.
        item->setExpanded(false);
    }

    // The date `years` years after birth, as AddYearsKeepDay gives it.
    auto at = [this](int years) { return AddYearsKeepDay(years, m_birthDate); };
    QTreeWidgetItem *insurance = AddRow(nullptr, QStringLiteral("社会保険"));
    // A 0 start makes the range open towards the past; it ends the day before the 16th
    // anniversary.
    AddRow(insurance, QStringLiteral("16歳未満;") + RangeText(0, dayBefore(at(16)), false, false));
    AddRow(insurance, QStringLiteral("国民年金(20-60);")
                          + RangeText(dayBefore(at(20)), monthBefore(dayBefore(at(60))), false, true));
    AddRow(insurance, QStringLiteral("介護保険(第2号);")
                          + RangeText(dayBefore(at(40)), monthBefore(dayBefore(at(65))), false, true));
    // A 0 end leaves the range open from that day on, so the mark stays once that day is reached.
    AddRow(insurance, QStringLiteral("60歳到達;") + RangeText(dayBefore(at(60)), 0, false, false));
    AddRow(insurance, QStringLiteral("70歳到達;") + RangeText(dayBefore(at(70)), 0, false, false));
    // The anniversary itself, not the day before as in the other rows.
    AddRow(insurance, QStringLiteral("75歳誕生日;") + RangeText(at(75), 0, false, false));
    insurance->setExpanded(true);
}

QTreeWidgetItem *TNoxDateEditTimeLineForm::AddRow(QTreeWidgetItem *parent, const QString &rowText)
{
    // A missing part reads as an empty string through value(), so "社会保険" alone gives a row with
    // only a name.
    const QStringList columns = rowText.split(QLatin1Char(';'));
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, columns.value(0));

    QString range = columns.value(1);
    const QString open = QStringLiteral("<u>");
    const QString close = QStringLiteral("</u>");
    if (range.startsWith(open) && range.endsWith(close)) {
        // Cuts the tags off both ends: "<u>abc</u>" has size 10, so mid(3, 10−3−4) gives "abc".
        range = range.mid(open.size(), range.size() - open.size() - close.size());
        QFont font = item->font(1);
        font.setUnderline(true);
        item->setFont(1, font);
    }
    item->setText(1, range);

    const QString mark = columns.value(2);
    // Rows without a mark leave the third column blank; a mark is shown bold, red and centred.
    if (!mark.isEmpty()) {
        item->setText(2, mark);
        QFont font = item->font(2);
        font.setBold(true);
        item->setFont(2, font);
        item->setForeground(2, QColor(Qt::red));
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    return item;
}
