/*
 * Implements the kaishi command, which builds the commencement notice of one labour insurance
 * number for one starting month and prints it as text or writes it as a PDF. Every option is
 * checked first. Then the database is opened, the number is resolved through selectNumber, and the
 * user's name, telephone and memo are read through UserStore. KaishiTodokeBuilder assembles the
 * notice data and ReportParticularsStore the employer particulars; any active transaction is then
 * rolled back before output. Without --pdf, writeText prints a line-based summary; with it,
 * KaishiDocument lays out the form for PdfOutput.
 */
#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "company/rounumber.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "print/kaishiform.h"
#include "print/pdfoutput.h"
#include "print/printfonts.h"
#include "print/printformat.h"
#include "print/reportparticularsstore.h"
#include "reports/kaishitodokebuilder.h"
#include "reports/kaishitodokerules.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <optional>

namespace {

// The date of `option`, none with `noOption`, else today.
double dateOrToday(const QCommandLineParser &parser, const QCommandLineOption &option, const QCommandLineOption &noOption)
{
    // Giving both options is refused. A result of 0 means no date, and dateText turns it into an
    // empty field.
    if (parser.isSet(option) && parser.isSet(noOption))
        throw CliUsageError{QStringLiteral("--%1 と --%2 は一緒に指定できません。").arg(option.names().first(), noOption.names().first())};
    if (parser.isSet(noOption))
        return 0;
    // Today comes from calendar::today and is converted to the same date value as a parsed option.
    return parser.isSet(option) ? dateOption(parser, option) : calendar::toDateValue(calendar::today());
}

QString dateText(double date, const QString &era, const QString &last)
{
    // A zero date yields an empty string, so an omitted date leaves its field blank. Otherwise the
    // era-year text is followed by month, day and the suffix, such as から or まで.
    return date == 0 ? QString() : QStringLiteral("%1年%2月%3日%4").arg(era, PrintFormat::Month(date), PrintFormat::Day(date), last);
}

// The notice as text: the month, the number and the footer, then each sheet with its lines.
void writeText(QTextStream &out, const KaishiTodokeRequest &request, const KaishiTodokeData &data,
               const ReportParticulars &particulars)
{
    // The header shows the year and month as requested, the era label of that month, the ROU_ID,
    // and the number formatted from the particulars.
    out << QStringLiteral("一括有期事業開始届 %1年%2月%3 ROU_ID %4 労働保険番号 %5")
               .arg(request.Year)
               .arg(request.Month)
               .arg(KaishiTodoke::MonthEraLabel(QString::number(request.Year), request.Month))
               .arg(request.ROU_ID)
               .arg(RouNumber::Text(particulars.ROU_KIKANNUM, particulars.ROU_EDANUM))
        << Qt::endl;
    out << QStringLiteral("事業主: %1 %2 %3　%4")
               .arg(particulars.COMP_NAME, particulars.COMP_ADDRESS, particulars.DAIHYOU_TITLE, particulars.DAIHYOU_NAME)
        << Qt::endl
        << QStringLiteral("提出: %1 %2労働基準監督署長　殿")
               .arg(data.IsPrintDate ? dateText(data.print_date, PrintFormat::EraNameYear(data.print_date), QString()) : QString(),
                    data.print_chiiki)
        << Qt::endl
        << QStringLiteral("社会保険労務士: %1 %2 %3").arg(data.print_user_memo, data.print_user, data.print_user_tel) << Qt::endl;
    // CopyNames is read at indexes 1 and 2, so when print_copyName is set it must hold at least
    // three entries.
    if (data.print_copyName)
        out << QStringLiteral("部数: %1（%2、%3）").arg(data.Copies).arg(data.CopyNames.at(1), data.CopyNames.at(2)) << Qt::endl;
    // Paginate splits the works using the group sort flag. Each page holds indexes into
    // data.Works, not copies of the rows.
    for (const KaishiTodoke::Page &page : KaishiTodoke::Paginate(data.Works, data.JigyouSortEx)) {
        out << QStringLiteral("%1 枚のうち %2 枚目").arg(page.count).arg(page.number) << Qt::endl;
        for (const int i : page.rows) {
            const KaishiRow &r = data.Works[std::size_t(i)];
            QStringList fields{QStringLiteral("事業番号=") + r.S_JIGYOU_BANGOU, QStringLiteral("名称=") + r.S_KOUJI_NAME};
            // A row that is a 元請実績なし line carries only its number and name. Every other row adds
            // address, period, orderer and contract amount.
            if (!r.isMotoukeNashi()) {
                fields << QStringLiteral("所在地=") + r.S_KOUJI_ADDRESS
                       << QStringLiteral("期間=%1 %2").arg(dateText(r.S_BEGIN, PrintFormat::EraYear(r.S_BEGIN), QStringLiteral("から")),
                                                           dateText(r.S_END, PrintFormat::EraYear(r.S_END), QStringLiteral("まで")))
                       << QStringLiteral("発注者=") + r.S_HACCHUSHA
                       << QStringLiteral("請負金額=") + PrintFormat::AmountOrBlank(double(r.S_UKEOI_GAKU));
            }
            out << QStringLiteral("  ") << fields.join(QLatin1String("  ")) << Qt::endl;
        }
    }
}

int kaishi(CliContext &c)
{
    const NumberOptions numberOpts;
    const QCommandLineOption monthOpt(QStringLiteral("month"), QStringLiteral("事業の開始年月"), QStringLiteral("YYYY-MM"));
    const QCommandLineOption pdfOpt(QStringLiteral("pdf"), QStringLiteral("開始届を書き出す PDF ファイル"), QStringLiteral("FILE"));
    const QCommandLineOption dateOpt(QStringLiteral("date"), QStringLiteral("申請年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption noDateOpt(QStringLiteral("no-date"), QStringLiteral("申請年月日を印字しない"));
    const QCommandLineOption officeOpt(QStringLiteral("office"), QStringLiteral("提出先（労働基準監督署）"), QStringLiteral("TEXT"));
    const QCommandLineOption creationOpt(QStringLiteral("creation-date"), QStringLiteral("作成年月日（省略時は今日）"),
                                         QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption noCreationOpt(QStringLiteral("no-creation-date"), QStringLiteral("作成年月日を印字しない"));
    const QCommandLineOption designationOpt(QStringLiteral("designation"),
                                            QStringLiteral("提出代行者・事務代理者の表示（省略時は登録内容）"), QStringLiteral("TEXT"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), QStringLiteral("部数 1 または 2（事業主控・正）"), QStringLiteral("N"));
    const QCommandLineOption groupOpt(QStringLiteral("group"), QStringLiteral("事業番号ｿｰﾄ(ｸﾞﾙｰﾌﾟ改行)"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしと印字しない"));

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("kaishi"), c.args,
              numberOpts.all()
                  + QList<QCommandLineOption>{monthOpt, pdfOpt, dateOpt, noDateOpt, officeOpt, creationOpt, noCreationOpt,
                                              designationOpt, copiesOpt, groupOpt, noMotoukeOpt});
    // The number options are checked before --month, so a bad selection is reported first, without
    // touching the database.
    numberOpts.check(parser);
    if (!parser.isSet(monthOpt))
        throw CliUsageError{QStringLiteral("--month YYYY-MM を指定してください。")};
    // A value that does not match the pattern leaves Year and Month as the request was built. Both
    // that case and a month such as 2024-13 go through FirstDayOfMonth, whose failure gives the
    // same usage error.
    static const QRegularExpression monthPattern(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    const QRegularExpressionMatch month = monthPattern.match(parser.value(monthOpt));
    KaishiTodokeRequest request;
    if (month.hasMatch()) {
        request.Year = month.captured(1).toInt();
        request.Month = month.captured(2).toInt();
    }
    if (!KaishiTodoke::FirstDayOfMonth(request.Year, request.Month))
        throw CliUsageError{QStringLiteral("--month は YYYY-MM の年月です: %1").arg(parser.value(monthOpt))};
    request.PrintDate = dateOrToday(parser, dateOpt, noDateOpt);
    // The creation date is 0 under --no-creation-date and is used only for the user memo below.
    const double creation = dateOrToday(parser, creationOpt, noCreationOpt);
    request.Chiiki = parser.value(officeOpt);
    // Without --copies the request keeps its own CopyName setting. With it, 2 sets the flag and 1
    // clears it.
    if (parser.isSet(copiesOpt)) {
        const int copies = intOption(parser, copiesOpt);
        if (copies != 1 && copies != 2)
            throw CliUsageError{QStringLiteral("--copies は 1 か 2 です: %1").arg(copies)};
        request.CopyName = copies == 2;
    }
    request.JigyouSort = parser.isSet(groupOpt);
    request.MotoukePrint = !parser.isSet(noMotoukeOpt);

    // All option errors above are raised before the database is opened.
    TMainDM &dm = openDatabase(c);
    request.ROU_ID = selectNumber(dm, parser, numberOpts).rouId;
    UserStore users(dm.IBDatabase(), dm.IBTransaction());
    // A missing user row gives a default UserRow, so the name and telephone are whatever that row
    // holds instead of an error.
    const UserStore::UserRow user = users.load().value_or(UserStore::UserRow{});
    request.User = user.name;
    request.UserTel = user.tel;
    // --designation replaces the stored memo, and UserMemo combines the chosen text with the
    // creation date.
    request.UserMemo = ReportPrintVariables::UserMemo(creation, parser.isSet(designationOpt) ? parser.value(designationOpt)
                                                                                             : user.tesorinMemo);

    KaishiTodokeBuilder builder(dm.IBDatabase(), dm.IBTransaction());
    const KaishiTodokeData data = builder.Build(request);
    const ReportParticulars particulars = ReportParticularsStore::Load(dm.IBDatabase(), dm.IBTransaction(), request.ROU_ID);
    // The reads are finished, so any open transaction is rolled back before output. A NoRecords
    // result ends with exit 1 and its message on stderr.
    dm.RollbackIfActive();
    if (data.status == KaishiTodokeData::Status::NoRecords) {
        c.err << KaishiTodoke::NoRecordsText() << Qt::endl;
        return 1;
    }
    if (!parser.isSet(pdfOpt)) {
        writeText(c.out, request, data, particulars);
        return 0;
    }
    // While notices is alive, font notices raised during the form build and the PDF write go to
    // stderr with the tool's prefix.
    const PrintFonts::NoticeScope notices([&c](const QString &notice) { c.err << QStringLiteral("tesorin-cli: ") << notice << Qt::endl; });
    // Errors of the form and of the file (PrintOutputError, FormTemplateError) end the command
    // with their message; the PDF is then left as it was.
    const KaishiDocument document = KaishiDocument::Build(data, particulars);
    PdfOutput::Write(document.document, parser.value(pdfOpt), document.title);
    return 0;
}

} // namespace

// The summary lists the options over several lines, indented so that the description column lines
// up with the other commands.
QList<CliCommand> kaishiCommands()
{
    return {
        {QStringLiteral("kaishi"),
         QStringLiteral("kaishi (--rou-id N | --company CODE --number ORDER) --month YYYY-MM [--pdf FILE]\n"
                        "         [--date YYYY-MM-DD | --no-date] [--office TEXT]\n"
                        "         [--creation-date YYYY-MM-DD | --no-creation-date] [--designation TEXT]\n"
                        "         [--copies 1|2] [--group] [--no-motouke]\n"
                        "                       一括有期事業開始届の内容を表示する（--pdf で印刷するとおりの開始届）"),
         kaishi},
    };
}
