/*
 * Shows an information window that floats over its parent, with read-only wrapped text, a close
 * button and a button that opens SakuhinURL in the browser. A file-scope QPointer holds the shared
 * instance. The window deletes itself on close, the pointer then reads null, and the next call to
 * shared() builds a fresh window. The constructor already shows the window, and showInfo shows,
 * raises and activates it again before replacing the text.
 */
#include "search/Window2.h"

#include "app/Desktop.h"
#include "search/SearchRequests.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Guarded pointer: it turns null when the shared window is destroyed, which WA_DeleteOnClose makes
// happen on each close.
QPointer<Window2> g_shared;
}

Window2::Window2(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    // Closing deletes the widget, so a raw pointer kept from shared() or the constructor is
    // invalid after close; sharedIfOpen reports this through the QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Window2"));
    setWindowTitle(QStringLiteral("情報"));
    resize(600, 438);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("TextArea1"));
    m_text->setReadOnly(true);
    m_text->setTabChangesFocus(true);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("PushButton1"));
    m_site = new QPushButton(QStringLiteral("サイトへ"), this);
    m_site->setObjectName(QStringLiteral("PushButton2"));
    // Neither button is a default button, so Enter presses neither.
    for (QPushButton *button : {m_close, m_site}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFixedSize(80, 20);
    }

    // The text grows with the window; "サイトへ" keeps the bottom left corner
    // and "閉じる" the bottom right.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setVerticalSpacing(12);
    layout->addWidget(m_text, 0, 0, 1, 3);
    layout->addWidget(m_site, 1, 0, Qt::AlignLeft);
    // The empty middle column takes all the extra width, and that is what pushes the two buttons
    // apart.
    layout->setColumnStretch(1, 1);
    layout->addWidget(m_close, 1, 2, Qt::AlignRight);
    setTabOrder(m_text, m_close);
    setTabOrder(m_close, m_site);

    connect(m_close, &QPushButton::clicked, this, &Window2::PushButton1_Action);
    connect(m_site, &QPushButton::clicked, this, &Window2::PushButton2_Action);

    if (parent) {
        const QRect over = parent->window()->frameGeometry();
        move(over.center() - rect().center());
    }
    show();
}

Window2 *Window2::shared(QWidget *parent)
{
    // The parent only counts when a new window is built; a window that is already open keeps its
    // parent and position.
    if (!g_shared)
        g_shared = new Window2(parent);
    return g_shared;
}

Window2 *Window2::sharedIfOpen()
{
    return g_shared;
}

void Window2::showInfo(const QString &text)
{
    show();
    raise();
    activateWindow();
    m_text->setPlainText(text);
}

void Window2::PushButton1_Action()
{
    SakuhinURL.clear();
    close();
}

void Window2::PushButton2_Action()
{
    // Only the sites' own pages go to the browser.
    if (!SakuhinURL.isEmpty() && SearchRequests::isSiteAddress(SakuhinURL))
        Desktop::openUrl(SakuhinURL);
}
