#include "cli/clicontext.h"

#include "cli/cliargs.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "company/userstore.h"
#include "data/maindm.h"
#include "reports/kaishitodokebuilder.h"
#include "reports/kaishitodokerules.h"

#include <QCommandLineParser>
#include <QDate>
#include <QRegularExpression>

#include <optional>

namespace {

double dateOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    const QDate date = QDate::fromString(parser.value(option), Qt::ISODate);
    if (!date.isValid())
        throw CliUsageError{QStringLiteral("--%1 には YYYY-MM-DD の日付を指定してください: %2")
                                .arg(option.names().first(), parser.value(option))};
    return calendar::toDateValue(date);
}

// The date of `option`, none with `noOption`, else `fallback`.
double dateOrNone(const QCommandLineParser &parser, const QCommandLineOption &option, const QCommandLineOption &noOption,
                  double fallback)
{
    if (parser.isSet(option) && parser.isSet(noOption))
        throw CliUsageError{QStringLiteral("--%1 と --%2 は同時に指定できません。").arg(option.names().first(), noOption.names().first())};
    if (parser.isSet(noOption))
        return 0;
    return parser.isSet(option) ? dateOption(parser, option) : fallback;
}

QString halfText(const KaishiTodoke::DateParts &p, const QString &last)
{
    return p.year.isEmpty() ? QString() : QStringLiteral("%1年%2月%3日%4").arg(p.year, p.month, p.day, last);
}

// The notice as text: the header fields, then each sheet with its lines as they print.
void writeText(QTextStream &out, const KaishiTodokeRequest &request, const KaishiTodokeData &data)
{
    out << QStringLiteral("一括有期事業開始届 %1年%2月%3 ROU_ID %4 労働保険番号 %5-%6")
               .arg(request.Year)
               .arg(request.Month)
               .arg(KaishiTodoke::MonthEraLabel(QString::number(request.Year), request.Month))
               .arg(request.ROU_ID)
               .arg(data.print_rou_kikannum, data.print_rou_edanum)
        << Qt::endl;
    const KaishiTodoke::DateParts submitted = KaishiTodoke::SubmissionDateParts(data.print_date);
    out << QStringLiteral("事業主: %1 %2　%3　%4").arg(data.print_comp_name, data.print_comp_address, data.print_daihyou_title,
                                                  data.print_daihyou_name)
        << Qt::endl
        << QStringLiteral("提出: %1 %2労働基準監督署長　殿").arg(halfText(submitted, QString()), data.print_chiiki) << Qt::endl
        << QStringLiteral("社会保険労務士: %1 %2 %3").arg(data.print_user_memo, data.print_user, data.print_user_tel) << Qt::endl;
    if (data.print_copyName)
        out << QStringLiteral("部数: %1（%2、%3）").arg(data.Copies).arg(data.CopyNames.at(1), data.CopyNames.at(2)) << Qt::endl;
    for (const KaishiTodoke::Page &page : KaishiTodoke::Paginate(data.Works, data.JigyouSortEx)) {
        out << QStringLiteral("%1 枚のうち %2 枚目").arg(page.count).arg(page.number) << Qt::endl;
        for (const int i : page.rows) {
            const KaishiRow &r = data.Works[size_t(i)];
            QStringList fields{QStringLiteral("事業番号=") + r.S_JIGYOU_BANGOU, QStringLiteral("名称=") + r.S_KOUJI_NAME};
            if (!r.isMotoukeNashi()) {
                fields << QStringLiteral("所在地=") + r.S_KOUJI_ADDRESS
                       << QStringLiteral("期間=") + halfText(KaishiTodoke::EraDateParts(r.S_BEGIN), QStringLiteral("から"))
                              + QLatin1Char(' ') + halfText(KaishiTodoke::EraDateParts(r.S_END), QStringLiteral("まで"))
                       << QStringLiteral("発注者=") + r.S_HACCHUSHA
                       << QStringLiteral("請負金額=") + KaishiTodoke::AmountText(r.S_UKEOI_GAKU);
            }
            out << QStringLiteral("  ") << fields.join(QLatin1String("  ")) << Qt::endl;
        }
    }
}

int kaishi(CliContext &c)
{
    const NumberOptions numberOpts;
    const QCommandLineOption monthOpt(QStringLiteral("month"), QStringLiteral("事業の開始年月"), QStringLiteral("YYYY-MM"));
    const QCommandLineOption dateOpt(QStringLiteral("date"), QStringLiteral("申請年月日（省略時は今日）"), QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption noDateOpt(QStringLiteral("no-date"), QStringLiteral("申請年月日を印字しない"));
    const QCommandLineOption officeOpt(QStringLiteral("office"), QStringLiteral("提出先（労働基準監督署）"), QStringLiteral("TEXT"));
    const QCommandLineOption creationOpt(QStringLiteral("creation-date"), QStringLiteral("作成年月日（省略時は申請年月日）"),
                                         QStringLiteral("YYYY-MM-DD"));
    const QCommandLineOption noCreationOpt(QStringLiteral("no-creation-date"), QStringLiteral("作成年月日を印字しない"));
    const QCommandLineOption designationOpt(QStringLiteral("designation"),
                                            QStringLiteral("提出代行者・事務代理者の表示（省略時はユーザ情報）"), QStringLiteral("TEXT"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), QStringLiteral("1 または 2（事業主控・正）"), QStringLiteral("N"));
    const QCommandLineOption groupOpt(QStringLiteral("group"), QStringLiteral("事業番号ｿｰﾄ(ｸﾞﾙｰﾌﾟ改行)"));
    const QCommandLineOption noMotoukeOpt(QStringLiteral("no-motouke"), QStringLiteral("工事がないとき元請実績なしと印字しない"));

    QCommandLineParser parser;
    parseArgs(parser, QStringLiteral("kaishi"), c.args,
              numberOpts.all()
                  + QList<QCommandLineOption>{monthOpt, dateOpt, noDateOpt, officeOpt, creationOpt, noCreationOpt, designationOpt,
                                              copiesOpt, groupOpt, noMotoukeOpt});
    numberOpts.check(parser);
    if (!parser.isSet(monthOpt))
        throw CliUsageError{QStringLiteral("--month YYYY-MM を指定してください。")};
    static const QRegularExpression monthPattern(QStringLiteral("^(\\d{4})-(\\d{1,2})$"));
    const QRegularExpressionMatch month = monthPattern.match(parser.value(monthOpt));
    KaishiTodokeRequest request;
    if (month.hasMatch()) {
        request.Year = month.captured(1).toInt();
        request.Month = month.captured(2).toInt();
    }
    if (!KaishiTodoke::FirstDayOfMonth(request.Year, request.Month))
        throw CliUsageError{QStringLiteral("--month には YYYY-MM の年月を指定してください: %1").arg(parser.value(monthOpt))};
    const double today = calendar::toDateValue(calendar::today());
    request.PrintDate = dateOrNone(parser, dateOpt, noDateOpt, today);
    // As in the dialog, the creation date follows the submission date unless given apart.
    request.SakuseiDate = dateOrNone(parser, creationOpt, noCreationOpt, request.PrintDate);
    request.Chiiki = parser.value(officeOpt);
    if (parser.isSet(copiesOpt)) {
        const int copies = intOption(parser, copiesOpt);
        if (copies != 1 && copies != 2)
            throw CliUsageError{QStringLiteral("--copies は 1 か 2 です: %1").arg(copies)};
        request.CopyName = copies == 2;
    }
    request.JigyouSort = parser.isSet(groupOpt);
    request.MotoukePrint = !parser.isSet(noMotoukeOpt);

    TMainDM &dm = openDatabase(c);
    request.ROU_ID = selectNumber(dm, parser, numberOpts).rouId;
    UserStore users(dm.IBDatabase(), dm.IBTransaction());
    if (const std::optional<UserStore::UserRow> user = users.load()) {
        request.User = user->name;
        request.UserTel = user->tel;
        request.UserMemo = user->tesorinMemo;
    }
    if (parser.isSet(designationOpt))
        request.UserMemo = parser.value(designationOpt);

    KaishiTodokeBuilder builder(dm.IBDatabase(), dm.IBTransaction());
    const KaishiTodokeData data = builder.Build(request);
    dm.RollbackIfActive();
    if (data.status == KaishiTodokeData::Status::NoRecords) {
        c.err << KaishiTodoke::NoRecordsText() << Qt::endl;
        return 1;
    }
    writeText(c.out, request, data);
    return 0;
}

} // namespace

QList<CliCommand> kaishiCommands()
{
    return {
        {QStringLiteral("kaishi"),
         QStringLiteral("kaishi (--rou-id N | --company CODE --number ORDER) --month YYYY-MM\n"
                        "         [--date YYYY-MM-DD | --no-date] [--office TEXT]\n"
                        "         [--creation-date YYYY-MM-DD | --no-creation-date] [--designation TEXT]\n"
                        "         [--copies 1|2] [--group] [--no-motouke]\n"
                        "                       一括有期事業開始届の内容を表示する"),
         kaishi},
    };
}
