/*
 * Drives the timeline form through its public setters and RangeText, and reads back its two labels
 * and its three-column tree as exact Japanese strings. The form holds a base date, today unless
 * set, and a birth date; setting the birth date fills the tree with the school stages and their
 * years followed by a social-insurance group, and marks with 該当 in the third column each row whose
 * range holds the base date. Dates are doubles made by calendar::toDateValue, and 0 means no date
 * for the birth date, the base date and either end of a range. cleanup runs after every test
 * function, so a pinned today never leaks into the next one.
 */
#include "widgets/uifonts.h"
#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "calendar/noxdateedittimelineform.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Shorthand that turns a calendar day into the double date value the form takes.
double dv(int year, int month, int day)
{
    return calendar::toDateValue(QDate(year, month, day));
}

// Nine ideographic spaces stand for an open start.
const QString kOpen(9, QChar(0x3000));

// A snapshot of one tree row: category, range text and mark, plus whether the range column is
// underlined.
struct Row
{
    QString category;
    QString range;
    QString mark;
    bool underlined;
};

Row rowOf(const QTreeWidgetItem *item)
{
    // The underline flag is read from column 1, the range column, since that is where the form
    // sets it.
    return {item->text(0), item->text(1), item->text(2), item->font(1).underline()};
}

QTreeWidgetItem *topRow(QTreeWidget *tree, const QString &category)
{
    // findItems without MatchRecursive searches only top-level rows; names such as 1年 recur under
    // several stages, which is why children are looked up with childRow under a given parent.
    const QList<QTreeWidgetItem *> found = tree->findItems(category, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.first();
}

QTreeWidgetItem *childRow(QTreeWidgetItem *parent, const QString &category)
{
    // A null parent ends the loop at once and yields nullptr, as does a parent with no child of
    // that name.
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == category)
            return parent->child(i);
    }
    return nullptr;
}

} // namespace

class NoxDateEditTimeLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void labels();
    void noBirthDate();
    void schoolStages();
    void schoolStartDependsOnTheBirthday_data();
    void schoolStartDependsOnTheBirthday();
    void socialInsurance_data();
    void socialInsurance();
    void hitMarks();
    void rangeText_data();
    void rangeText();
    void windowAndEscape();
};

void NoxDateEditTimeLineTest::initTestCase()
{
    widgets::applyJapaneseFonts(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

void NoxDateEditTimeLineTest::cleanup()
{
    calendar::setTodayForTesting(QDate());
}

// Today is pinned before the form is built, so the constructor picks it up as the base date.
void NoxDateEditTimeLineTest::labels()
{
    calendar::setTodayForTesting(QDate(2020, 6, 1));
    TNoxDateEditTimeLineForm form;
    QCOMPARE(form.BaseDate(), dv(2020, 6, 1));
    form.SetBirthDate(dv(1980, 5, 15));

    auto *birth = form.findChild<QLabel *>(u"BirthDateLabel"_s);
    auto *age = form.findChild<QLabel *>(u"AgeLabel"_s);
    QVERIFY(birth && age);
    // The birth label shows the western year with the short era year in parentheses, in bold
    // through rich text.
    QCOMPARE(birth->text(), u"生年月日:<b>1980(S55)/05/15</b>"_s);
    QCOMPARE(age->text(), u"年齢: <b>40歳</b> (基準日:2020/06/01)"_s);
    QCOMPARE(birth->textFormat(), Qt::RichText);

    // The day before the birthday the age is one less.
    form.SetBaseDate(dv(2020, 5, 14));
    // Age counts whole years up to the base date: from 15 May 1980 it is 40 on 1 June 2020, but 39
    // on 14 May 2020, one day short of the birthday.
    QCOMPARE(age->text(), u"年齢: <b>39歳</b> (基準日:2020/05/14)"_s);
}

// Setting a real date first shows that 0 empties both labels and removes rows already built, not
// just that an empty form starts empty.
void NoxDateEditTimeLineTest::noBirthDate()
{
    TNoxDateEditTimeLineForm form;
    form.SetBirthDate(dv(1980, 5, 15));
    form.SetBirthDate(0);
    QCOMPARE(form.findChild<QLabel *>(u"BirthDateLabel"_s)->text(), u"生年月日:"_s);
    QCOMPARE(form.findChild<QLabel *>(u"AgeLabel"_s)->text(), u"年齢: "_s);
    QCOMPARE(form.findChild<QTreeWidget *>(u"TimelineTreeList"_s)->topLevelItemCount(), 0);
}

// The base date is set before the birth date, and the third header column is left empty.
void NoxDateEditTimeLineTest::schoolStages()
{
    TNoxDateEditTimeLineForm form;
    form.SetBaseDate(dv(2020, 6, 1));
    form.SetBirthDate(dv(1980, 5, 15));
    auto *tree = form.findChild<QTreeWidget *>(u"TimelineTreeList"_s);
    QVERIFY(tree);
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->headerItem()->text(0), u"区分"_s);
    QCOMPARE(tree->headerItem()->text(1), u"日付範囲(標準)"_s);
    QCOMPARE(tree->headerItem()->text(2), QString());

    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << tree->topLevelItem(i)->text(0);
    QCOMPARE(top, (QStringList{u"幼稚園(3年)"_s, u"小学校"_s, u"中学校"_s, u"高校"_s, u"大学(四年制)"_s,
                               u"社会保険"_s}));

    const struct
    {
        const char16_t *stage;
        const char16_t *range;
        QStringList children;
        const char16_t *firstChildRange;
    } stages[] = {
        {u"幼稚園(3年)", u"1984(昭和59)/04/01 - 1987(昭和62)/03/31", {u"年少"_s, u"年中"_s, u"年長"_s},
         u"1984(昭和59)/04/01 - 1985(昭和60)/03/31"},
        {u"小学校", u"1987(昭和62)/04/01 - 1993(平成05)/03/31",
         {u"1年"_s, u"2年"_s, u"3年"_s, u"4年"_s, u"5年"_s, u"6年"_s}, u"1987(昭和62)/04/01 - 1988(昭和63)/03/31"},
        {u"中学校", u"1993(平成05)/04/01 - 1996(平成08)/03/31", {u"1年"_s, u"2年"_s, u"3年"_s},
         u"1993(平成05)/04/01 - 1994(平成06)/03/31"},
        {u"高校", u"1996(平成08)/04/01 - 1999(平成11)/03/31", {u"1年"_s, u"2年"_s, u"3年"_s},
         u"1996(平成08)/04/01 - 1997(平成09)/03/31"},
        {u"大学(四年制)", u"1999(平成11)/04/01 - 2003(平成15)/03/31", {u"1年"_s, u"2年"_s, u"3年"_s, u"4年"_s},
         u"1999(平成11)/04/01 - 2000(平成12)/03/31"},
    };
    for (const auto &stage : stages) {
        QTreeWidgetItem *item = topRow(tree, QString::fromUtf16(stage.stage));
        QVERIFY(item);
        const Row row = rowOf(item);
        QCOMPARE(row.range, QString::fromUtf16(stage.range));
        QVERIFY(row.underlined);
        QCOMPARE(row.mark, QString());
        // Stage rows start collapsed, their year rows carry no underline, and only the
        // social-insurance group opens at once.
        QVERIFY(!item->isExpanded());
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i) {
            children << item->child(i)->text(0);
            QVERIFY(!item->child(i)->font(1).underline());
        }
        QCOMPARE(children, stage.children);
        QCOMPARE(item->child(0)->text(1), QString::fromUtf16(stage.firstChildRange));
    }
    // The last school year of a stage ends with the stage.
    QTreeWidgetItem *university = topRow(tree, u"大学(四年制)"_s);
    QCOMPARE(university->child(3)->text(1), u"2002(平成14)/04/01 - 2003(平成15)/03/31"_s);
    QVERIFY(topRow(tree, u"社会保険"_s)->isExpanded());
}

// Birthdays on both sides of 1 April: born on or before 1 April 2014 gives kindergarten from April
// 2017 and first grade from April 2020, born from 2 April on gives each one year later.
void NoxDateEditTimeLineTest::schoolStartDependsOnTheBirthday_data()
{
    QTest::addColumn<double>("birth");
    QTest::addColumn<QString>("kindergarten");
    QTest::addColumn<QString>("firstGrade");

    QTest::newRow("1 January") << dv(2014, 1, 1) << u"2017(平成29)/04/01 - 2020(令和02)/03/31"_s
                               << u"2020(令和02)/04/01 - 2021(令和03)/03/31"_s;
    QTest::newRow("1 April") << dv(2014, 4, 1) << u"2017(平成29)/04/01 - 2020(令和02)/03/31"_s
                             << u"2020(令和02)/04/01 - 2021(令和03)/03/31"_s;
    QTest::newRow("2 April") << dv(2014, 4, 2) << u"2018(平成30)/04/01 - 2021(令和03)/03/31"_s
                             << u"2021(令和03)/04/01 - 2022(令和04)/03/31"_s;
    QTest::newRow("31 December") << dv(2014, 12, 31) << u"2018(平成30)/04/01 - 2021(令和03)/03/31"_s
                                 << u"2021(令和03)/04/01 - 2022(令和04)/03/31"_s;
}

void NoxDateEditTimeLineTest::schoolStartDependsOnTheBirthday()
{
    QFETCH(double, birth);
    QFETCH(QString, kindergarten);
    QFETCH(QString, firstGrade);

    TNoxDateEditTimeLineForm form;
    // A base date of 0 leaves no reference day, so no row is marked and nothing depends on the
    // real today.
    form.SetBaseDate(0);
    form.SetBirthDate(birth);
    auto *tree = form.findChild<QTreeWidget *>(u"TimelineTreeList"_s);
    QCOMPARE(topRow(tree, u"幼稚園(3年)"_s)->text(1), kindergarten);
    QCOMPARE(childRow(topRow(tree, u"小学校"_s), u"1年"_s)->text(1), firstGrade);
}

// Ranges follow the birthday: born 15 May 1980, the day before the 16th birthday, 14 May 1996,
// ends the first row, and 60歳到達 and 70歳到達 begin on the day before those birthdays, while 75歳誕生日
// begins on the birthday itself. The pension and care rows show months only, with blanks where the
// day would stand: 20th birthday eve 14 May 2000 gives 2000/05, and the 60th birthday eve gives
// 2040/05, shown as the month before, 2040/04.
void NoxDateEditTimeLineTest::socialInsurance_data()
{
    QTest::addColumn<double>("birth");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("range");

    const double may15 = dv(1980, 5, 15);
    QTest::newRow("under 16") << may15 << u"16歳未満"_s << kOpen + u" - 1996(平成08)/05/14"_s;
    QTest::newRow("national pension") << may15 << u"国民年金(20-60)"_s
                                      << u"2000(平成12)/05    - 2040(令和22)/04   "_s;
    QTest::newRow("care insurance") << may15 << u"介護保険(第2号)"_s << u"2020(令和02)/05    - 2045(令和27)/04   "_s;
    QTest::newRow("60") << may15 << u"60歳到達"_s << u"2040(令和22)/05/14 - "_s;
    QTest::newRow("70") << may15 << u"70歳到達"_s << u"2050(令和32)/05/14 - "_s;
    QTest::newRow("75th birthday") << may15 << u"75歳誕生日"_s << u"2055(令和37)/05/15 - "_s;

    // For 29 February the 16th birthday falls on a leap day, so the day before is 28 February,
    // while in a year without 29 February the 75th birthday is taken as 1 March and the 70th
    // birthday eve as 28 February.
    const double leap = dv(2000, 2, 29);
    QTest::newRow("29 Feb: under 16") << leap << u"16歳未満"_s << kOpen + u" - 2016(平成28)/02/28"_s;
    QTest::newRow("29 Feb: national pension") << leap << u"国民年金(20-60)"_s
                                              << u"2020(令和02)/02    - 2060(令和42)/01   "_s;
    QTest::newRow("29 Feb: 70") << leap << u"70歳到達"_s << u"2070(令和52)/02/28 - "_s;
    QTest::newRow("29 Feb: 75th birthday") << leap << u"75歳誕生日"_s << u"2075(令和57)/03/01 - "_s;

    // Born on the 1st: the day before the birthday lies in the month before.
    const double first = dv(1980, 4, 1);
    QTest::newRow("1 April: national pension") << first << u"国民年金(20-60)"_s
                                               << u"2000(平成12)/03    - 2040(令和22)/02   "_s;
    // Born on the 31st: one month back is cut to the end of the shorter month.
    const double last = dv(1980, 3, 31);
    QTest::newRow("31 March: care insurance") << last << u"介護保険(第2号)"_s
                                              << u"2020(令和02)/03    - 2045(令和27)/02   "_s;
}

void NoxDateEditTimeLineTest::socialInsurance()
{
    QFETCH(double, birth);
    QFETCH(QString, category);
    QFETCH(QString, range);

    TNoxDateEditTimeLineForm form;
    form.SetBaseDate(0);
    form.SetBirthDate(birth);
    auto *tree = form.findChild<QTreeWidget *>(u"TimelineTreeList"_s);
    QTreeWidgetItem *insurance = topRow(tree, u"社会保険"_s);
    QVERIFY(insurance);
    QCOMPARE(insurance->text(1), QString());
    // The group row itself has no range, and it always holds six rows, whichever birth date is
    // given.
    QCOMPARE(insurance->childCount(), 6);
    QTreeWidgetItem *item = childRow(insurance, category);
    QVERIFY(item);
    QCOMPARE(item->text(1), range);
    QVERIFY(!item->font(1).underline());
    QCOMPARE(item->text(2), QString());
}

void NoxDateEditTimeLineTest::hitMarks()
{
    TNoxDateEditTimeLineForm form;
    // Born 1980, on 1 June 2020 the person is 40: the pension row (2000/05 to 2040/04) and the
    // care row (from 2020/05) hold that day, while every school stage and the under-16 row are
    // long over, and 60歳到達 starts only in 2040.
    form.SetBaseDate(dv(2020, 6, 1));
    form.SetBirthDate(dv(1980, 5, 15));
    auto *tree = form.findChild<QTreeWidget *>(u"TimelineTreeList"_s);

    QStringList marked;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(2) == u"該当"_s) {
            marked << (*it)->text(0);
            QVERIFY((*it)->font(2).bold());
            // Marked cells are bold and red in the mark column, and every other cell there must be
            // empty.
            QCOMPARE((*it)->foreground(2).color(), QColor(Qt::red));
        } else {
            QCOMPARE((*it)->text(2), QString());
        }
    }
    QCOMPARE(marked, (QStringList{u"国民年金(20-60)"_s, u"介護保険(第2号)"_s}));

    // A child in kindergarten: the stage and its year are marked.
    form.SetBirthDate(dv(2016, 7, 1));
    marked.clear();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(2) == u"該当"_s)
            marked << (*it)->text(0);
    }
    QCOMPARE(marked, (QStringList{u"幼稚園(3年)"_s, u"年少"_s, u"16歳未満"_s}));
}

// Both ends count as inside the range: a base date on the first or the last day is marked, the day
// after is not. In month-only mode whole months are compared, so 1 April 2018 lies inside a range
// starting 10 April 2018 and 31 March 2019 inside one ending 20 March. A start of 0 shows as the
// run of ideographic spaces and holds any earlier base date, an end of 0 leaves the text after the
// dash empty, and with both 0 the text is empty even when underlining is asked for.
void NoxDateEditTimeLineTest::rangeText_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("monthOnly");
    QTest::addColumn<double>("base");
    QTest::addColumn<QString>("text");

    const double s = dv(2018, 4, 10);
    const double e = dv(2019, 3, 20);
    QTest::newRow("both open") << 0.0 << 0.0 << true << false << dv(2018, 5, 1) << QString();
    QTest::newRow("underlined, inside") << s << e << true << false << dv(2018, 5, 1)
                                        << u"<u>2018(平成30)/04/10 - 2019(平成31)/03/20</u>;該当"_s;
    QTest::newRow("on the first day") << s << e << false << false << s
                                      << u"2018(平成30)/04/10 - 2019(平成31)/03/20;該当"_s;
    QTest::newRow("on the last day") << s << e << false << false << e
                                     << u"2018(平成30)/04/10 - 2019(平成31)/03/20;該当"_s;
    QTest::newRow("day after") << s << e << false << false << dv(2019, 3, 21)
                               << u"2018(平成30)/04/10 - 2019(平成31)/03/20"_s;
    QTest::newRow("month only covers whole months") << s << e << false << true << dv(2018, 4, 1)
                                                    << u"2018(平成30)/04    - 2019(平成31)/03   ;該当"_s;
    QTest::newRow("month only, last day of the month") << s << e << false << true << dv(2019, 3, 31)
                                                       << u"2018(平成30)/04    - 2019(平成31)/03   ;該当"_s;
    QTest::newRow("month only, after") << s << e << false << true << dv(2019, 4, 1)
                                       << u"2018(平成30)/04    - 2019(平成31)/03   "_s;
    QTest::newRow("open start") << 0.0 << e << false << false << dv(1900, 1, 1)
                                << kOpen + u" - 2019(平成31)/03/20;該当"_s;
    QTest::newRow("open end") << s << 0.0 << false << false << dv(2018, 4, 9) << u"2018(平成30)/04/10 - "_s;
    QTest::newRow("no reference date") << s << e << false << false << 0.0
                                       << u"2018(平成30)/04/10 - 2019(平成31)/03/20"_s;
}

void NoxDateEditTimeLineTest::rangeText()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(bool, underline);
    QFETCH(bool, monthOnly);
    QFETCH(double, base);
    QFETCH(QString, text);

    TNoxDateEditTimeLineForm form;
    // The base date goes in first, since the mark that RangeText appends depends on it.
    form.SetBaseDate(base);
    QCOMPARE(form.RangeText(start, end, underline, monthOnly), text);
}

void NoxDateEditTimeLineTest::windowAndEscape()
{
    TNoxDateEditTimeLineForm form;
    QCOMPARE(form.windowTitle(), u"タイムライン"_s);
    QVERIFY(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect available = form.screen()->availableGeometry();
    // The frame geometry, decorations included, must be centred on the screen's available area to
    // within 2 pixels, allowing for rounding.
    QVERIFY(qAbs(form.frameGeometry().center().x() - available.center().x()) <= 2);
    QVERIFY(qAbs(form.frameGeometry().center().y() - available.center().y()) <= 2);
    // The key is sent to the tree, not the form, and the form must still hide.
    QTest::keyClick(form.findChild<QTreeWidget *>(u"TimelineTreeList"_s), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(NoxDateEditTimeLineTest)
#include "noxdateedittimeline_test.moc"
