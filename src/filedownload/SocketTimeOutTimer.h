#pragma once

#include "mainwindow/ModeTimer.h"

class DownloadSocket;

// The download-to-file client's time-out: a single-shot timer that the client
// arms at the connection request, at a 200 answer's header and at every body
// packet. A countdown that runs out while armed reports error 11 through the
// client.
class SocketTimeOutTimer : public ModeTimer
{
    Q_OBJECT

public:
    explicit SocketTimeOutTimer(int periodMs, QObject *parent = nullptr);

    DownloadSocket *p_Socket = nullptr;
    bool TimeOutCheck = false;

    // Starts a countdown of the period (or of the given one) that reports.
    void arm();
    void arm(int periodMs);
    // No report until the next arming.
    void disarm();

    void Event_Action();
};
