#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The information window: one novel information block as read-only plain
// text, "閉じる" and "サイトへ". Floats in front of the main window and is
// destroyed when closed.
class Window2 : public QWidget
{
    Q_OBJECT

public:
    // A new, independent window centred over the parent (shown at once).
    explicit Window2(QWidget *parent = nullptr);

    // The shared window: the open one, or a new one when none is open.
    static Window2 *shared(QWidget *parent);
    // The shared window if one is open, else nullptr.
    static Window2 *sharedIfOpen();

    // Brings the window to the front and shows the text (never rich text).
    void showInfo(const QString &text);

    // The address that "サイトへ" opens; empty: it does nothing.
    QString SakuhinURL;

    QPlainTextEdit *TextArea1() const { return m_text; }
    QPushButton *PushButton1() const { return m_close; }
    QPushButton *PushButton2() const { return m_site; }

    void PushButton1_Action();
    void PushButton2_Action();

private:
    QPlainTextEdit *m_text;
    QPushButton *m_close;
    QPushButton *m_site;
};
