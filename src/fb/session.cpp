#include "fb/session.h"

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
    detail::stopWatch();
    closeEngine();
}

} // namespace fb
