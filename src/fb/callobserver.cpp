#include "fb/callobserver.h"

#include <atomic>

namespace fb {
namespace {

std::atomic<CallObserver *> g_observer{nullptr};
thread_local int t_depth = 0;

} // namespace

void setCallObserver(CallObserver *observer)
{
    g_observer.store(observer);
}

namespace detail {

ObservedCall::ObservedCall()
    : m_outermost(t_depth++ == 0)
{
    if (m_outermost)
        if (CallObserver *o = g_observer.load())
            o->callStarted();
}

ObservedCall::~ObservedCall()
{
    --t_depth;
    if (m_outermost)
        if (CallObserver *o = g_observer.load())
            o->callEnded();
}

} // namespace detail
} // namespace fb
