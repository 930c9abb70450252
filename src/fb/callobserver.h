#pragma once

// Someone to tell when the program starts waiting for the engine and when it stops: the
// program shows that it waits (a wait cursor) without the database layer knowing of windows.

namespace fb {

class CallObserver
{
public:
    virtual ~CallObserver() = default;
    // The first call of a nest begins, and the last one ends; on the thread that makes them.
    virtual void callStarted() = 0;
    virtual void callEnded() = 0;
};

// The observer of every call from now on; nullptr for none. Not owned.
void setCallObserver(CallObserver *observer);

namespace detail {

// Marks a call to the engine for the observer while it lives; nested marks count once.
class ObservedCall
{
public:
    ObservedCall();
    ~ObservedCall();
    ObservedCall(const ObservedCall &) = delete;
    ObservedCall &operator=(const ObservedCall &) = delete;

private:
    bool m_outermost;
};

} // namespace detail
} // namespace fb
