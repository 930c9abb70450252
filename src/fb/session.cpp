#include "fb/session.h"

#include "fb/callobserver.h"
#include "fb/database.h"
#include "fb/engine.h"
#include "fb/serverwatch.h"

namespace fb {

Session::Session()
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
    m_ended = true;
    detail::stopAside();
    detail::stopWatch();
    closeEngine();
}

} // namespace fb
