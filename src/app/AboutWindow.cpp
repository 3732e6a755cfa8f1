/*
 * Builds and runs the single About box: a white window painted with the product picture, with four
 * grey, right-aligned labels at fixed places on top. instance() creates the box on demand, and
 * because the box deletes itself on close, g_aboutWindow clears and the next instance() builds a
 * fresh one. A left press closes the box. Each right click builds a new contextual menu whose one
 * entry opens the maker's home page through Desktop and then closes the box.
 */
#include "app/AboutWindow.h"

#include "app/Desktop.h"
#include "app/Hosts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

// The resources live in a static library: make sure they are linked in.
static void initResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this helper stands outside
    // the anonymous one.
    Q_INIT_RESOURCE(resources);
}

namespace {

// A QPointer turns null when the box is deleted on close, so instance() and existing() never hand
// out a dead window.
QPointer<AboutWindow> g_aboutWindow;

// The same text is the menu entry's caption and what Event_ContextualMenuAction matches, so the
// two stay in step.
const QString kMakerName = QStringLiteral("Mosslight");

} // namespace

const QImage &YomikagoTitle()
{
    // Kept across calls; while the load keeps failing the image stays null and each call retries.
    static QImage picture;
    if (picture.isNull()) {
        initResources();
        picture.load(QStringLiteral(":/YomikagoTitle.png"));
    }
    return picture;
}

AboutWindow *AboutWindow::instance()
{
    if (!g_aboutWindow)
        g_aboutWindow = new AboutWindow;
    return g_aboutWindow;
}

AboutWindow *AboutWindow::existing()
{
    return g_aboutWindow;
}

AboutWindow::AboutWindow()
{
    setObjectName(QStringLiteral("AboutWindow"));
    // Closing deletes the box, which clears g_aboutWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    CreateControls();
    Layout();
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::Layout()
{
    setWindowTitle(QString());
    // CustomizeWindowHint makes only the listed title-bar buttons appear.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint);
    // The labels' fixed rectangles are placed for this starting size.
    resize(350, 165);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void AboutWindow::CreateControls()
{
    // Creates one label into the given member: the application font at a pixel size, grey text
    // aligned right and top, no text selection, at an absolute rectangle.
    const auto label = [this](QLabel *&target, const char *name, const QString &text, int pixelSize, bool bold,
                              bool italic, const QRect &place) {
        target = new QLabel(text, this);
        target->setObjectName(QString::fromLatin1(name));
        QFont font = QApplication::font();
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        font.setItalic(italic);
        target->setFont(font);
        QPalette palette = target->palette();
        palette.setColor(QPalette::WindowText, QColor(102, 102, 102));
        target->setPalette(palette);
        target->setAlignment(Qt::AlignRight | Qt::AlignTop);
        target->setTextInteractionFlags(Qt::NoTextInteraction);
        target->setGeometry(place);
    };
    label(StaticText1, "StaticText1", QStringLiteral("Ver. 2.1.0 "), 12, true, true, QRect(243, 47, 72, 15));
    label(StaticText2, "StaticText2", QStringLiteral("Copyright © 2016 Mosslight"), 9, false, true,
          QRect(155, 64, 162, 12));
    label(StaticText4, "StaticText4", QStringLiteral("All Rights Reserved."), 9, false, true,
          QRect(199, 76, 118, 11));
    label(StaticText21, "StaticText21",
          QStringLiteral("「小説家になろう」は\n株式会社ヒナプロジェクトの\n登録商標です"), 9, false, false,
          QRect(195, 107, 122, 38));
}

void AboutWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // White first, so any area the picture does not cover stays white, and the box is still drawn
    // when the picture is missing.
    painter.fillRect(rect(), QColor(255, 255, 255));
    const QImage &picture = YomikagoTitle();
    if (!picture.isNull())
        painter.drawImage(QPoint(0, 0), picture);
}

void AboutWindow::mousePressEvent(QMouseEvent *event)
{
    // The right button opens the contextual menu instead.
    if (event->button() == Qt::LeftButton) {
        // Widget-local coordinates; every other button goes to the default handling.
        const QPoint p = event->position().toPoint();
        Event_MouseDown(p.x(), p.y());
        return;
    }
    QWidget::mousePressEvent(event);
}

void AboutWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // The previous menu is thrown away, so each right click starts from an empty menu; deleting
    // null does nothing.
    delete m_menu;
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("AboutWindowMenu"));
    // A false answer discards the menu and shows nothing.
    if (!Event_ConstructContextualMenu(m_menu, event->pos().x(), event->pos().y())) {
        delete m_menu;
        m_menu = nullptr;
        return;
    }
    connect(m_menu, &QMenu::triggered, this, [this](QAction *item) { Event_ContextualMenuAction(item); });
    // popup() does not block; the pick arrives later through triggered.
    m_menu->popup(event->globalPos());
}

QMenu *AboutWindow::contextualMenu() const
{
    // A menu that has closed but not yet been replaced counts as none.
    return m_menu && m_menu->isVisible() ? m_menu : nullptr;
}

bool AboutWindow::Event_MouseDown(int, int)
{
    // close() deletes the box as well.
    close();
    return false;
}

bool AboutWindow::Event_ConstructContextualMenu(QMenu *base, int, int)
{
    base->addAction(kMakerName);
    return true;
}

bool AboutWindow::Event_ContextualMenuAction(QAction *item)
{
    // A null action or any other caption is ignored.
    if (item && item->text().compare(kMakerName, Qt::CaseInsensitive) == 0) {
        Desktop::openUrl(Hosts::current().makerHome());
        close();
    }
    return false;
}
