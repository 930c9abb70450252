/*
 * Holds one session's engine provider and helper threads. The constructor prepares the
 * environment, provider() fetches the dispatcher lazily under a mutex, and end() runs once: it
 * stops the aside thread and the watch, then releases the provider.
 */
#include "fb/session.h"

#include "fb/callobserver.h"
#include "fb/engine.h"
#include "fb/serverwatch.h"

namespace fb {

Session::Session()
    : m_watch(std::make_unique<detail::Watch>())
    , m_aside(detail::makeAside())
{
    detail::prepareEnvironment();
}

Session::~Session()
{
    if (!m_ended)
        end();
}

void Session::end() noexcept
{
    // exchange lets only the first of several or concurrent calls go on; later ones return at
    // once.
    if (m_ended.exchange(true))
        return;
    // No call runs aside any more before the watch and the provider go.
    detail::stopAside(*m_aside);
    m_watch->stop();
    Firebird::IProvider *provider = nullptr;
    {
        const std::lock_guard lock(m_providerMutex);
        // m_ended is already set, so a provider() taking the lock after this throws instead of
        // fetching a new dispatcher; the release itself runs outside the lock.
        std::swap(provider, m_provider);
    }
    if (provider)
        provider->release();
}

void Session::setServiceGiveUp(ServiceGiveUp handler)
{
    m_watch->setServiceGiveUp(handler);
}

void Session::setAnswerTime(std::chrono::milliseconds time)
{
    m_watch->setAnswerTime(time);
}

Firebird::IProvider *Session::provider()
{
    const std::lock_guard lock(m_providerMutex);
    if (m_ended)
        throw Error(QStringLiteral("プログラムの終了処理中のため、データベースを開けません。"));
    if (!m_provider)
        m_provider = detail::master()->getDispatcher();
    return m_provider;
}

} // namespace fb
