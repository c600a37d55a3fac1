#pragma once

#include <QSemaphore>
#include <QThreadPool>

// A thread pool of one thread that the test holds: work handed to it waits until release(), so a
// test sees for certain what happens while that work has not run (and that it runs on no other
// thread).
class HeldPool
{
public:
    HeldPool()
    {
        m_pool.setMaxThreadCount(1);
        m_pool.start([this] { m_gate.acquire(); });
    }
    ~HeldPool()
    {
        release();
        m_pool.waitForDone();
    }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    QThreadPool *pool() { return &m_pool; }
    void release()
    {
        if (m_held) {
            m_held = false;
            m_gate.release();
        }
    }
    // Until every piece of work handed to the pool has ended (bounded).
    bool drain(int ms = 20000) { return m_pool.waitForDone(ms); }

private:
    QThreadPool m_pool;
    QSemaphore m_gate;
    bool m_held = true;
};
