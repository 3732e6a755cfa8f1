#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login-settings dialog "環境設定": the site's login ID and password.
// Not modal: the main window stays usable while it is open. Closing it (OK,
// Cancel, the close button) ends the instance; the next opening starts again
// from the stored settings.
class PrefWindow : public QWidget
{
    Q_OBJECT

public:
    // The open instance, or a new one (filled from the settings).
    static PrefWindow *instance();
    // The open instance, or null.
    static PrefWindow *existing();
    ~PrefWindow() override;

    QPushButton *PushButton1 = nullptr; // "OK"
    QPushButton *PushButton2 = nullptr; // "Cancel"
    QGroupBox *GroupBox3 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *TextField1 = nullptr;    // login ID
    QLineEdit *TextField2 = nullptr;    // password, masked
    QLabel *Label2 = nullptr;

    QString p_DLFolder;

    void Event_Open();
    void PushButton1_Action();
    void PushButton2_Action();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PrefWindow();
    void Layout();
    void CreateControls();
};
