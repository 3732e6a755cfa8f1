/*
 * Wraps ModeTimer as a one-shot time-out: arming sets TimeOutCheck and single mode, disarming
 * clears both, and Event_Action reports TimedOut to p_Socket at most once per arming.
 */
#include "filedownload/SocketTimeOutTimer.h"

#include "filedownload/DownloadSocket.h"

SocketTimeOutTimer::SocketTimeOutTimer(int periodMs, QObject *parent) : ModeTimer(periodMs, ModeTimer::Off, parent)
{
    connect(this, &ModeTimer::action, this, &SocketTimeOutTimer::Event_Action);
}

void SocketTimeOutTimer::arm()
{
    TimeOutCheck = true;
    setMode(ModeTimer::Single);
}

void SocketTimeOutTimer::arm(int periodMs)
{
    setPeriod(periodMs);
    arm();
}

void SocketTimeOutTimer::disarm()
{
    TimeOutCheck = false;
    setMode(ModeTimer::Off);
}

void SocketTimeOutTimer::Event_Action()
{
    if (!p_Socket || !TimeOutCheck)
        return;
    TimeOutCheck = false;
    p_Socket->MP_Error(DownloadSocket::TimedOut, 0);
}
