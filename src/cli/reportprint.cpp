#include "cli/reportprint.h"

#include "calendar/clock.h"
#include "calendar/datevalue.h"
#include "cli/clicontext.h"
#include "company/userstore.h"
#include "data/maindm.h"

#include <QSaveFile>

ReportPrintInfo defaultPrintInfo(TMainDM &dm)
{
    ReportPrintInfo info;
    info.TeishutsuDate = calendar::toDateValue(calendar::today());
    info.SakuseiDate = info.TeishutsuDate;
    info.SakuseiDateText = ReportPrintInfo::ShortDate(info.SakuseiDate);
    UserStore users(dm.IBDatabase(), dm.IBTransaction());
    if (const std::optional<UserStore::UserRow> user = users.load()) {
        info.UserMemo = user->tesorinMemo;
        info.User = user->name;
        info.UserTel = user->tel;
    }
    return info;
}

bool writeOutput(CliContext &context, const QString &target, const QByteArray &bytes)
{
    if (target == QLatin1String("-")) {
        context.out << QString::fromUtf8(bytes);
        context.out.flush();
        return true;
    }
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        context.err << QStringLiteral("tesorin-cli: 書き込めません: %1 (%2)").arg(target, file.errorString()) << Qt::endl;
        return false;
    }
    return true;
}
