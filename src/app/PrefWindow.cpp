/*
 * Builds and runs the login-settings window as a single instance, held in a guarded pointer that
 * clears itself when the window is deleted on close. instance() creates the window and fills its
 * two fields from the settings record through Event_Open. OK checks the entries with
 * PrefFile::storeProblem, copies them into the record and into the main window's settings tab,
 * logs in when no session was in place, and writes the file through the application object. Return
 * and Escape act as OK and Cancel.
 */
#include "app/PrefWindow.h"

#include "app/App.h"
#include "app/Desktop.h"
#include "app/PrefFile.h"
#include "app/prefa.h"
#include "mainwindow/Window1.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// QPointer turns null when WA_DeleteOnClose deletes the window, which is what lets instance()
// build a fresh one after each close.
QPointer<PrefWindow> g_prefWindow;

// Places are given in the window's coordinates, also for the group's controls.
constexpr QPoint kGroupOrigin(40, 20);

} // namespace

PrefWindow *PrefWindow::instance()
{
    if (!g_prefWindow) {
        g_prefWindow = new PrefWindow;
        // Filled only when the window is made, so asking for an open window again keeps what the
        // user has typed.
        g_prefWindow->Event_Open();
    }
    return g_prefWindow;
}

PrefWindow *PrefWindow::existing()
{
    return g_prefWindow;
}

PrefWindow::PrefWindow()
{
    setObjectName(QStringLiteral("PrefWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Layout();
}

PrefWindow::~PrefWindow() = default;

void PrefWindow::Layout()
{
    setWindowTitle(QStringLiteral("環境設定"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    // The controls are placed at absolute positions, so the window size is fixed to keep them in
    // view.
    setFixedSize(600, 200);
}

void PrefWindow::CreateControls()
{
    // Converts window coordinates into the group box's own, because the controls are its children:
    // the label given at 60,53 lands at 20,33 inside the group placed at 40,20.
    const auto inGroup = [](int left, int top, int width, int height) {
        return QRect(QPoint(left, top) - kGroupOrigin, QSize(width, height));
    };

    PushButton1 = new QPushButton(QStringLiteral("OK"), this);
    PushButton1->setObjectName(QStringLiteral("PushButton1"));
    PushButton1->setGeometry(500, 160, 80, 20);
    // keyPressEvent also routes Return and Enter to this button.
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &PrefWindow::PushButton1_Action);

    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setObjectName(QStringLiteral("PushButton2"));
    PushButton2->setGeometry(408, 160, 80, 20);
    connect(PushButton2, &QPushButton::clicked, this, &PrefWindow::PushButton2_Action);

    GroupBox3 = new QGroupBox(QStringLiteral("「小説家になろう」ログイン設定"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(40, 20, 520, 111);

    Label1 = new QLabel(QStringLiteral("IDまたはメールアドレス："), GroupBox3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(inGroup(60, 53, 143, 20));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    TextField1 = new QLineEdit(GroupBox3);
    TextField1->setObjectName(QStringLiteral("TextField1"));
    TextField1->setGeometry(inGroup(215, 52, 288, 22));

    TextField2 = new QLineEdit(GroupBox3);
    TextField2->setObjectName(QStringLiteral("TextField2"));
    TextField2->setGeometry(inGroup(215, 88, 288, 22));
    TextField2->setEchoMode(QLineEdit::Password);

    Label2 = new QLabel(QStringLiteral("パスワード："), GroupBox3);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(inGroup(60, 89, 143, 20));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    setTabOrder(TextField1, TextField2);
    setTabOrder(TextField2, PushButton1);
    setTabOrder(PushButton1, PushButton2);
    TextField1->setFocus();
}

void PrefWindow::Event_Open()
{
    // Pref stays null until the application's open handler sets it; without it the fields stay
    // empty.
    if (!Pref)
        return;
    TextField1->setText(Pref->UserID);
    TextField2->setText(Pref->Password);
}

void PrefWindow::PushButton1_Action()
{
    const QString id = TextField1->text();
    const QString password = TextField2->text();
    if (id.isEmpty() || password.isEmpty()) {
        Desktop::messageBox(QStringLiteral("ログイン設定が入力されていません"));
        return;
    }
    // Values that would not come back from the preference file as typed.
    QStringList problems;
    problems << PrefFile::storeProblem(QStringLiteral("IDまたはメールアドレス"), id, true)
             << PrefFile::storeProblem(QStringLiteral("パスワード"), password, true);
    // storeProblem returns an empty string for an acceptable value; removing those leaves only
    // real messages to show.
    problems.removeAll(QString());
    if (!problems.isEmpty()) {
        Desktop::messageBox(problems.join(QLatin1Char('\n')));
        return;
    }
    if (!Pref)
        return;

    // Captured before the new values are stored. A session counts as in place when some credential
    // was already set and a cookie exists; only without one does OK log in now and refresh the
    // indicator, otherwise the new credentials are just saved.
    const bool loginInPlace =
        (!Pref->UserID.isEmpty() || !Pref->Password.isEmpty()) && !Pref->NarouCookie.isEmpty();
    Pref->UserID = id;
    Pref->Password = password;

    Window1 *window = Window1::instance();
    // The settings tab shows the same two values; its next save must not
    // put its older text back.
    window->TextField1->setText(id);
    window->TextField5->setText(password);
    if (!loginInPlace) {
        window->MP_Login();
        window->MP_LoginIndicator();
    }

    // Writes the whole record, new credentials included, before the window closes and is deleted.
    if (App *app = App::instance())
        app->MP_PrefWrite();
    close();
}

void PrefWindow::PushButton2_Action()
{
    close();
}

// Clicking the buttons, rather than calling the handlers, runs the same path as a mouse click; all
// other keys get QWidget's handling.
void PrefWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PushButton1->click();
        return;
    case Qt::Key_Escape:
        PushButton2->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
