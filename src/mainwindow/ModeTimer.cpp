/*
 * Wraps a QTimer whose single-shot flag and interval are set from the mode and period each time a
 * countdown starts, with one process-wide divisor for tests.
 */
#include "mainwindow/ModeTimer.h"

#include <algorithm>

namespace {
int g_speedUp = 1;
}

ModeTimer::ModeTimer(int periodMs, int mode, QObject *parent)
    : QObject(parent), m_period(periodMs), m_mode(Off)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ModeTimer::fire);
    setMode(mode);
}

void ModeTimer::setSpeedUpForTesting(int factor)
{
    g_speedUp = std::max(1, factor);
}

void ModeTimer::setMode(int mode)
{
    // Any value other than 1 or 2 turns the timer off.
    m_mode = (mode == Single || mode == Multiple) ? mode : Off;
    if (m_mode == Off)
        m_timer.stop();
    else
        start();
}

void ModeTimer::setPeriod(int periodMs)
{
    m_period = std::max(0, periodMs);
    if (m_timer.isActive())
        start();
}

void ModeTimer::reset()
{
    start();
}

void ModeTimer::start()
{
    m_timer.setSingleShot(m_mode != Multiple);
    m_timer.start(m_period / g_speedUp);
}

void ModeTimer::fire()
{
    // The mode drops to Off before action is emitted, so a handler reads Off and can arm the timer
    // again.
    if (m_mode != Multiple)
        m_mode = Off;
    emit action();
}
