#pragma once

#include <QTimer>

// A timer with three modes: 0 off, 1 single (fires once, then is off),
// 2 multiple (fires every period until switched off). The period is in
// milliseconds. Changing the mode or the period of a running timer restarts
// its countdown; reset() runs one countdown even while the mode is off.
class ModeTimer : public QObject
{
    Q_OBJECT

public:
    enum Mode { Off = 0, Single = 1, Multiple = 2 };

    explicit ModeTimer(int periodMs, int mode, QObject *parent = nullptr);

    int mode() const { return m_mode; }
    void setMode(int mode);
    int period() const { return m_period; }
    void setPeriod(int periodMs);
    // Starts the countdown again; a timer that is off fires once after it.
    void reset();
    bool isRunning() const { return m_timer.isActive(); }

    // Tests shorten every timer of the program through this one hook: each
    // period is divided by the factor when the timer is started.
    static void setSpeedUpForTesting(int factor);

signals:
    void action();

private:
    void start();
    void fire();

    QTimer m_timer;
    int m_period;
    int m_mode;
};
