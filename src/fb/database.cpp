#include "fb/database.h"

#include "fb/cp932.h"
#include "fb/engine.h"
#include "fb/transaction.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Firebird;

namespace fb {
namespace {

QByteArray dpb(const ConnectParams &p, int pageSize = 0, const QString &dbCharset = {})
{
    return detail::call([&](ThrowStatusWrapper *st) {
        IXpbBuilder *b = detail::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
        b->insertTag(st, isc_dpb_utf8_filename);
        if (!p.user.isEmpty())
            b->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            b->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
        if (!p.charset.isEmpty())
            b->insertString(st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
        if (pageSize > 0)
            b->insertInt(st, isc_dpb_page_size, pageSize);
        if (!dbCharset.isEmpty())
            b->insertString(st, isc_dpb_set_db_charset, dbCharset.toLatin1().constData());
        if (pageSize > 0)
            b->insertInt(st, isc_dpb_sql_dialect, 3);
        QByteArray out(reinterpret_cast<const char *>(b->getBuffer(st)), int(b->getBufferLength(st)));
        b->dispose();
        return out;
    });
}

bool isRemote(const QString &path)
{
    // host:path or host/port:path; a single drive letter is not a host.
    const qsizetype colon = path.indexOf(QLatin1Char(':'));
    return colon > 1 && !path.startsWith(QLatin1Char('/'));
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    detach();
}

void Database::setParams(const ConnectParams &params)
{
    m_params = params;
}

void Database::attach()
{
    detach();
    if (m_params.database.isEmpty())
        throw Error(QStringLiteral("データベースファイルが指定されていません。"), Error::Kind::FileAccess);
    if (!isRemote(m_params.database) && !QFileInfo::exists(m_params.database))
        throw Error(QStringLiteral("データベースファイルが見つかりません: %1").arg(m_params.database),
                    Error::Kind::FileAccess);
    const QByteArray params = dpb(m_params);
    const QByteArray path = m_params.database.toUtf8();
    m_attachment = detail::call(
        [&](ThrowStatusWrapper *st) {
            return detail::master()->getDispatcher()->attachDatabase(
                st, path.constData(), unsigned(params.size()), reinterpret_cast<const unsigned char *>(params.constData()));
        },
        m_params.database);
    ++m_generation;
}

void Database::ensureAttached()
{
    if (!m_attachment)
        attach();
}

void Database::create(int pageSize, const QString &defaultCharset)
{
    detach();
    if (!isRemote(m_params.database)) {
        const QFileInfo info(m_params.database);
        if (info.exists())
            throw Error(QStringLiteral("同じ名前のファイルが既にあります: %1").arg(m_params.database), Error::Kind::FileAccess);
        if (!info.dir().exists())
            throw Error(QStringLiteral("フォルダがありません: %1").arg(info.absolutePath()), Error::Kind::FileAccess);
    }
    const QByteArray params = dpb(m_params, pageSize, defaultCharset);
    const QByteArray path = m_params.database.toUtf8();
    try {
        m_attachment = detail::call(
        [&](ThrowStatusWrapper *st) {
            return detail::master()->getDispatcher()->createDatabase(
                st, path.constData(), unsigned(params.size()), reinterpret_cast<const unsigned char *>(params.constData()));
        },
        m_params.database);
    } catch (const Error &e) {
        if (e.kind() != Error::Kind::FileAccess)
            throw;
        throw Error(QStringLiteral("データベースファイルを作成できません。フォルダの場所とアクセス権を確認してください。\n%1\n%2")
                        .arg(e.engineMessage(), m_params.database),
                    Error::Kind::FileAccess, e.engineMessage(), e.gdsCode(), e.sqlState());
    }
    ++m_generation;
}

void Database::detach() noexcept
{
    for (Transaction *t : std::vector<Transaction *>(m_transactions))
        t->endImplicitly();
    if (!m_attachment)
        return;
    try {
        detail::call([&](ThrowStatusWrapper *st) { m_attachment->detach(st); });
    } catch (const Error &) {
        // Detach failed (connection lost): the handle is dropped all the same.
        m_attachment->release();
    }
    m_attachment = nullptr;
    ++m_generation;
}

IAttachment *Database::handle()
{
    ensureAttached();
    return m_attachment;
}

void Database::remove(Transaction *t)
{
    m_transactions.erase(std::remove(m_transactions.begin(), m_transactions.end(), t), m_transactions.end());
}

} // namespace fb
