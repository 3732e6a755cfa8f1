/*
 * Builds and wires the main window, a single instance reached through instance() or existing().
 * The constructor lays out the frame. CreateControls then makes every control through
 * ControlBuilder, which names it, registers its design rectangle and anchor letters with
 * AnchorLayout, and ranks it for focus order. Each page builder connects its controls' signals and
 * callbacks to Window1 handlers. createChildren adds the helper objects that have no widget:
 * download sockets, URL connections, TCP sockets and ModeTimers. eventFilter reapplies the layout
 * when the central widget is resized and routes the key presses of four text fields to their
 * KeyDown handlers.
 */
#include "mainwindow/Window1.h"

#include "app/App.h"
#include "app/Desktop.h"
#include "app/MenuBar1.h"
#include "download/DownloadURL.h"
#include "filedownload/DownloadSocket.h"
#include "mainwindow/AnchorLayout.h"
#include "mainwindow/ColorListBox.h"
#include "mainwindow/ModeTimer.h"
#include "mainwindow/TabPanel.h"
#include "mainwindow/TCPSocket.h"
#include "mainwindow/URLConnection.h"
#include "pageclient/InfoDownloadSocket.h"
#include "search/SakuhinInfoURLConnection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>

namespace {

// The constructor sets this and the destructor clears it, but only while it still points at that
// window.
Window1 *g_window = nullptr;

// The size for which every design rectangle below is given; AnchorLayout receives it along with
// each rectangle.
constexpr QSize DesignSize(600, 740);
// These bounds apply to the content widget, so the menu bar's height comes on top of them.
constexpr QSize MinimumSize(600, 590);
constexpr QSize MaximumSize(32000, 32000);

// Timer periods at creation (milliseconds).
constexpr int DownloadTimerPeriod = 500;
// The periods, in milliseconds, handed to each ModeTimer at creation.
constexpr int DownloadPageTimerPeriod = 500;
constexpr int RetryTimerPeriod = 1000;
// At 10 ms this timer fires almost at once once it is switched on.
constexpr int NextTimerPeriod = 10;
constexpr int DownloadListCheckPeriod = 1000;
constexpr int AutoNextTimerPeriod = 10000;
constexpr int CountDownTimerPeriod = 1000;
constexpr int SakuhinInfoRetryPeriod = 100;
constexpr int ServerTimerPeriod = 3000;

// The tooltip of the file-name template and its reset button.
QString templateKeysTooltip()
{
    return QStringLiteral("$[title]　タイトル\n$[writer]　作者\n$[ncode]　Nコード\n$[date]　日時\n"
                          "$[time]　時間\n$[number]　部分数\n$[subtitle]　サブタイトル");
}

// The key as the KeyDown handlers see it: Return is CR, keypad Enter is ETX.
QString keyText(const QKeyEvent *event)
{
    // Return becomes a carriage return and keypad Enter the character 3, so handlers can tell them
    // apart; every other key passes its text, which is empty for keys such as the arrows.
    if (event->key() == Qt::Key_Return)
        return QStringLiteral("\r");
    if (event->key() == Qt::Key_Enter)
        return QString(QChar(3));
    return event->text();
}

// The headings shared by the result lists Listbox2 and Listbox3.
const QStringList kResultHeadings = {QStringLiteral("タイトル"), QStringLiteral("作者"), QStringLiteral("Nコード"),
                                     QStringLiteral("部分数"),   QStringLiteral("文字数"), QStringLiteral("情報"),
                                     QStringLiteral("URL")};

} // namespace

// ---------------------------------------------------------------------------
// The one instance

Window1 *Window1::instance()
{
    // The first call creates the window and runs Event_Open; the constructor has already set
    // g_window, so every later call just returns it.
    if (!g_window) {
        auto *window = new Window1;
        window->Event_Open();
    }
    return g_window;
}

Window1 *Window1::existing()
{
    // Unlike instance(), this never creates the window and returns null before it exists.
    return g_window;
}

Window1::Window1()
{
    // Set before any control is built, so instance() reached during construction returns this
    // window rather than making a second one.
    g_window = this;
    setObjectName(QStringLiteral("Window1"));
    // Closing only hides the window, so the one instance outlives a close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Layout();
    CreateControls();
}

Window1::~Window1()
{
    delete m_layout;
    // The pointer is left alone if another window has taken its place.
    if (g_window == this)
        g_window = nullptr;
}

// ---------------------------------------------------------------------------
// Frame

void Window1::Layout()
{
    // The shared menu bar instance becomes this window's menu bar.
    setMenuBar(MenuBar1::instance());
    setWindowTitle(QStringLiteral("Yomikago"));
    // CustomizeWindowHint with no maximize hint leaves the title bar without a maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setMinimumSize(MinimumSize);
    content->setMaximumSize(MaximumSize);
    // The window watches the content widget so that eventFilter can reapply the layout on each
    // resize.
    content->installEventFilter(this);
    setCentralWidget(content);
    m_layout = new AnchorLayout(content, DesignSize);
    // The window's height adds the menu bar to the design height, so the content starts out at
    // exactly 600 by 740.
    resize(DesignSize.width(), DesignSize.height() + menuBar()->sizeHint().height());
    Desktop::setDialogParent(this);
}

QRect Window1::contentBounds() const
{
    // The content's offset inside the window, which is the height of the menu bar above it.
    const QPoint offset = centralWidget()->mapTo(this, QPoint(0, 0));
    // The result is in screen coordinates; for example, a window at (100, 50) with a 22-pixel menu
    // bar gives content bounds starting at (100, 72).
    return QRect(geometry().topLeft() + offset, centralWidget()->size());
}

void Window1::setContentBounds(const QRect &bounds)
{
    const QPoint offset = centralWidget()->mapTo(this, QPoint(0, 0));
    // Whatever the window holds besides the content, mostly the menu bar, is added back so the
    // content ends up with bounds.height().
    const int extraHeight = height() - centralWidget()->height();
    // This undoes contentBounds, so passing its result back leaves the window where it is.
    setGeometry(bounds.x() - offset.x(), bounds.y() - offset.y(), bounds.width(), bounds.height() + extraHeight);
}

QAction *Window1::menuItem(const QString &name) const
{
    // qobject_cast gives null if the menu bar is not a MenuBar1, and then no item is found.
    auto *bar = qobject_cast<MenuBar1 *>(menuBar());
    return bar ? bar->item(name) : nullptr;
}

// ---------------------------------------------------------------------------
// Controls

// Creates the window's controls: names each one, records its designed place
// with the anchor layout and its rank in the focus order of its parent.
struct Window1::ControlBuilder
{
    // The layout that receives each control's design rectangle and anchors.
    AnchorLayout *layout;
    // One entry per control, in creation order until applyFocusOrder sorts them.
    QList<std::tuple<QWidget *, int, QWidget *>> focus; // parent, rank, widget

    template <class W, class... Args>
    W *make(W *&member, const char *name, QWidget *parent, QRect design, const char *anchors, int rank,
            Args &&...args)
    {
        // Extra arguments go before the parent, so a label's text or a group box's title becomes
        // the first constructor argument and the parent the last.
        member = new W(std::forward<Args>(args)..., parent);
        member->setObjectName(QString::fromLatin1(name));
        // The design rectangle is in design coordinates; the anchor letters are handed to
        // AnchorLayout as written, for example "LTRB" or "RB".
        layout->add(member, design, anchors);
        focus.append({parent, rank, member});
        return member;
    }

    QLabel *label(QLabel *&member, const char *name, QWidget *parent, QRect design, const char *anchors, int rank,
                  const QString &text, Qt::Alignment align = Qt::AlignLeft)
    {
        make(member, name, parent, design, anchors, rank, text);
        // Vertical centring is always added to whatever horizontal alignment the caller picks.
        member->setAlignment(align | Qt::AlignVCenter);
        // Label text can be neither selected nor clicked.
        member->setTextInteractionFlags(Qt::NoTextInteraction);
        return member;
    }

    QPushButton *button(QPushButton *&member, const char *name, QWidget *parent, QRect design, const char *anchors,
                        int rank, const QString &caption)
    {
        return make(member, name, parent, design, anchors, rank, caption);
    }

    QLineEdit *field(QLineEdit *&member, const char *name, QWidget *parent, QRect design, const char *anchors,
                     int rank, const QString &placeholder = {})
    {
        make(member, name, parent, design, anchors, rank);
        member->setPlaceholderText(placeholder);
        return member;
    }

    QComboBox *popup(QComboBox *&member, const char *name, QWidget *parent, QRect design, const char *anchors,
                     int rank, const QStringList &rows = {})
    {
        make(member, name, parent, design, anchors, rank);
        member->addItems(rows);
        return member;
    }

    // Focus moves in rank order among the controls of one parent.
    void applyFocusOrder()
    {
        // Entries are sorted by parent and then by rank; the parent pointers only group the
        // entries, and the stable sort keeps equal ranks in creation order.
        std::stable_sort(focus.begin(), focus.end(), [](const auto &a, const auto &b) {
            return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
        });
        // Only neighbours with the same parent are chained; for example, ranks 0, 1 and 2 on one
        // page give focus order 0, 1, 2, with no link to any other parent's controls.
        for (qsizetype i = 1; i < focus.size(); ++i) {
            if (std::get<0>(focus[i]) == std::get<0>(focus[i - 1]))
                QWidget::setTabOrder(std::get<2>(focus[i - 1]), std::get<2>(focus[i]));
        }
    }
};

namespace {

void setupList(ColorListBox *list, int columns, const QString &widths, const QStringList &headings,
               QAbstractItemView::SelectionMode selection, bool dragRows, bool userResizes)
{
    list->setColumnCount(columns);
    list->setHeadings(headings);
    list->setColumnWidths(widths);
    list->setSelectionMode(selection);
    // Users can drag the column borders only when userResizes is set.
    list->header()->setSectionResizeMode(userResizes ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (dragRows) {
        list->setDragEnabled(true);
        // InternalMove lets rows be dragged to a new place within the same list only.
        list->setDragDropMode(QAbstractItemView::InternalMove);
        list->setDefaultDropAction(Qt::MoveAction);
    } else {
        list->setDragDropMode(QAbstractItemView::NoDragDrop);
    }
}

} // namespace

void Window1::watchKeys(QLineEdit *field)
{
    // eventFilter then sends this field's key presses to its KeyDown handler.
    field->installEventFilter(this);
}

bool Window1::eventFilter(QObject *watched, QEvent *event)
{
    // False lets the content widget handle the resize as well.
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        m_layout->apply();
        return false;
    }
    // A handler's return value decides the key: true consumes it, and false lets the field type
    // it.
    if (event->type() == QEvent::KeyPress) {
        const QString key = keyText(static_cast<QKeyEvent *>(event));
        if (watched == TextField2)
            return TextField2_KeyDown(key);
        if (watched == TextField7)
            return TextField7_KeyDown(key);
        if (watched == TextField6)
            return TextField6_KeyDown(key);
        if (watched == TextField12)
            return TextField12_KeyDown(key);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    // "一括ダウンロード" is the window's default button: Return or Enter that no
    // control consumed presses it while it is shown and enabled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The null test covers key presses that arrive before the controls exist.
        if (PushButton10 && PushButton10->isVisible() && PushButton10->isEnabled()) {
            PushButton10->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void Window1::closeEvent(QCloseEvent *event)
{
    // m_closing makes Event_Close and the quit request run only once, however often closeEvent
    // comes.
    if (!m_closing) {
        m_closing = true;
        Event_Close();
        if (App *app = App::instance())
            app->requestQuit();
    }
    // The base class accepts the event, so the window closes, and with WA_DeleteOnClose off it is
    // only hidden.
    QMainWindow::closeEvent(event);
}

void Window1::CreateControls()
{
    ControlBuilder builder{m_layout, {}};

    QWidget *content = centralWidget();
    // The panel spans x = -2 to 601 in the 600-wide design, so its frame edges fall just outside
    // the content.
    builder.make(TabPanel1, "TabPanel1", content, QRect(-2, 0, 603, 742), "LTRB", 0);
    // Pages keep this order: 0 download, 1 search and register, 2 settings, 3 folder list; the
    // page builders address them by these indexes.
    m_pages[0] = TabPanel1->addPage(QStringLiteral("ダウンロード"));
    m_pages[1] = TabPanel1->addPage(QStringLiteral("検索 ＆ 登録"));
    m_pages[2] = TabPanel1->addPage(QStringLiteral("設定"));
    m_pages[3] = TabPanel1->addPage(QStringLiteral("DLフォルダ一覧"));
    // Page 0 is already current after the first addTab, so this emits no Change.
    TabPanel1->setValue(0);
    connect(TabPanel1, &TabPanel::Change, this, &Window1::TabPanel1_Change);
    // The tab panel asks TabPanel1_MouseDown before any page change, and a true answer vetoes it.
    TabPanel1->mouseDown = [this](int x, int y) { return TabPanel1_MouseDown(x, y); };

    // Builders also place controls on other pages, for example the search builder creates the
    // download page's 一括ダウンロード button, so all four pages exist before any builder runs.
    createDownloadPage(builder);
    createSettingsGroups(builder);
    createSearchPage(builder);
    createFolderListPage(builder);
    createChildren();

    // Focus order is applied after every builder has run, because one parent's controls can come
    // from several builders; PushButton10, rank 14, joins the download page's chain after rank 13.
    builder.applyFocusOrder();

    // Controls' own open handlers run before the window's.
    PopupMenu4_Open();
    // Listbox3's own open handler runs here, after PopupMenu4's, at the end of building.
    Listbox3_Open();
    // Every control is placed once now that all of them are registered.
    m_layout->apply();
}

void Window1::createDownloadPage(ControlBuilder &b)
{
    QWidget *page = m_pages[0];
    // Ranks, not creation order, set focus: it moves from the address field through the buttons to
    // the list, 0 to 13 on this page.
    b.button(PushButton6, "PushButton6", page, {391, 102, 80, 20}, "TR", 7, QStringLiteral("情報"));
    b.label(Label7, "Label7", page, {18, 701, 277, 22}, "LB", 12, QString());
    b.button(PushButton4, "PushButton4", page, {483, 102, 98, 20}, "TR", 8, QStringLiteral("クリア"));
    b.button(PushButton3, "PushButton3", page, {315, 702, 127, 20}, "RB", 9, QStringLiteral("DLフォルダを開く"));
    b.label(Label6, "Label6", page, {18, 102, 72, 20}, "LT", 5, QStringLiteral("作　　者 :"));
    // The author and title fields are read-only, so only the window's code fills them.
    b.field(TextField4, "TextField4", page, {91, 102, 288, 22}, "LTR", 6)->setReadOnly(true);
    b.label(Label5, "Label5", page, {18, 70, 72, 20}, "LT", 3, QStringLiteral("タイトル :"));
    b.field(TextField3, "TextField3", page, {91, 70, 490, 22}, "LTR", 4)->setReadOnly(true);
    b.label(Label4, "Label4", page, {18, 38, 72, 20}, "LT", 0, QStringLiteral("アドレス :"));
    b.button(PushButton2, "PushButton2", page, {483, 38, 98, 20}, "TR", 2, QStringLiteral("リスト取得"));
    b.field(TextField2, "TextField2", page, {91, 38, 380, 22}, "LTR", 1, QStringLiteral("URL もしくは Nコードを入力"));
    b.make(Listbox1, "Listbox1", page, {18, 136, 563, 524}, "LTRB", 10);
    // The list has single selection, no row dragging and fixed column widths.
    setupList(Listbox1, 4, QStringLiteral("30,50,*,0"),
              {QStringLiteral(" "), QStringLiteral("No."), QStringLiteral("部分タイトル")},
              QAbstractItemView::SingleSelection, false, false);
    b.make(ProgressBar1, "ProgressBar1", page, {18, 670, 424, 20}, "LRB", 11);
    // A 0 to 0 range puts the bar in Qt's busy mode, where it shows movement rather than a
    // fraction; here it starts hidden.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setMaximum(0);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    b.button(PushButton1, "PushButton1", page, {454, 670, 127, 20}, "RB", 13, QStringLiteral("ダウンロード"));
    // The download button starts disabled.
    PushButton1->setEnabled(false);

    connect(PushButton6, &QPushButton::clicked, this, &Window1::PushButton6_Action);
    connect(PushButton4, &QPushButton::clicked, this, &Window1::PushButton4_Action);
    connect(PushButton3, &QPushButton::clicked, this, &Window1::PushButton3_Action);
    connect(PushButton2, &QPushButton::clicked, this, &Window1::PushButton2_Action);
    watchKeys(TextField2);
    connect(Listbox1, &ColorListBox::Change, this, &Window1::Listbox1_Change);
    connect(Listbox1, &ColorListBox::CellAction, this, &Window1::Listbox1_CellAction);
    // Callbacks, unlike signals, carry the handler's return value back to the list.
    Listbox1->cellClick = [this](int row, int column, int x, int y) { return Listbox1_CellClick(row, column, x, y); };
    Listbox1->mouseDown = [this](int x, int y) { return Listbox1_MouseDown(x, y); };
    connect(PushButton1, &QPushButton::clicked, this, &Window1::PushButton1_Action);
}

void Window1::createSettingsGroups(ControlBuilder &b)
{
    QWidget *page = m_pages[2];

    // The rectangles of controls in a group box fall inside the box's own design rectangle; for
    // example, Label9 at y = 103 lies within GroupBox3's span of 38 to 140.
    b.make(GroupBox3, "GroupBox3", page, {18, 38, 411, 102}, "LT", 0, QStringLiteral("「小説家になろう」ログイン設定"));
    b.label(Label9, "Label9", GroupBox3, {89, 103, 92, 20}, "LT", 2, QStringLiteral("パスワード："), Qt::AlignRight);
    b.field(TextField5, "TextField5", GroupBox3, {193, 102, 222, 22}, "LT", 3, QStringLiteral("必須"));
    // The password field shows placeholder characters instead of the typed text.
    TextField5->setEchoMode(QLineEdit::Password);
    b.field(TextField1, "TextField1", GroupBox3, {193, 68, 222, 22}, "LT", 1, QStringLiteral("必須"));
    b.label(Label1, "Label1", GroupBox3, {38, 69, 143, 20}, "LT", 0, QStringLiteral("IDまたはメールアドレス："),
          Qt::AlignRight);
    b.label(Label25, "Label25", GroupBox3, {38, 103, 47, 20}, "LT", 4, QString(), Qt::AlignHCenter);

    // The controls of the two middle groups stay in their group boxes when
    // the window's height changes.
    b.make(GroupBox4, "GroupBox4", page, {18, 152, 560, 69}, "LT", 2, QStringLiteral("保存ファイル設定"));
    // The summary-file box and the text-file format start checked.
    b.make(CheckBox1, "CheckBox1", GroupBox4, {296, 183, 213, 20}, "LT", 2, QStringLiteral("あらすじファイル作成（Text）"));
    CheckBox1->setChecked(true);
    b.make(RadioButton5, "RadioButton5", GroupBox4, {201, 183, 68, 20}, "LT", 1, QStringLiteral("PDF"));
    b.make(RadioButton4, "RadioButton4", GroupBox4, {38, 183, 139, 20}, "LT", 0, QStringLiteral("テキストファイル"));
    RadioButton4->setChecked(true);

    b.make(GroupBox1, "GroupBox1", page, {18, 233, 560, 105}, "LT", 3, QStringLiteral("文字設定"));
    b.popup(PopupMenu3, "PopupMenu3", GroupBox1, {356, 298, 71, 20}, "LT", 4);
    b.popup(PopupMenu2, "PopupMenu2", GroupBox1, {197, 298, 147, 20}, "LT", 3);
    b.label(Label3, "Label3", GroupBox1, {38, 298, 147, 20}, "LT", 2, QStringLiteral("文字コード/改行設定 :"));
    b.popup(PopupMenu1, "PopupMenu1", GroupBox1, {197, 267, 230, 20}, "LT", 1);
    b.label(Label2, "Label2", GroupBox1, {38, 267, 147, 20}, "LT", 0, QStringLiteral("半角文字の取り扱い :"));
    b.make(CheckBox9, "CheckBox9", GroupBox1, {439, 267, 119, 20}, "LT", 5, QStringLiteral("青空文庫対応"));

    b.make(GroupBox5, "GroupBox5", page, {18, 350, 560, 347}, "LT", 4, QStringLiteral("ダウンロード設定"));
    b.popup(PopupMenu4, "PopupMenu4", GroupBox5, {163, 450, 395, 20}, "LT", 4);
    b.label(Label8, "Label8", GroupBox5, {38, 450, 113, 20}, "LT", 3, QStringLiteral("保存ファイル名 :"));
    b.make(RadioButton3, "RadioButton3", GroupBox5, {397, 386, 161, 20}, "LT", 2, QStringLiteral("新規(上書)ダウンロード"));
    b.make(RadioButton2, "RadioButton2", GroupBox5, {200, 386, 185, 20}, "LT", 1,
         QStringLiteral("選択部分以降をダウンロード"));
    b.make(RadioButton1, "RadioButton1", GroupBox5, {38, 386, 150, 20}, "LT", 0, QStringLiteral("自動差分ダウンロード"));
    // The first of the three download modes starts selected.
    RadioButton1->setChecked(true);
    b.label(Label10, "Label10", GroupBox5, {38, 614, 64, 20}, "LT", 8, QStringLiteral("保存場所："));
    b.button(PushButton8, "PushButton8", GroupBox5, {38, 638, 101, 20}, "LT", 9, QStringLiteral("フォルダ選択…"));
    b.label(Label11, "Label11", GroupBox5, {157, 618, 401, 59}, "LT", 10, QStringLiteral("保存ディレクトリ"));
    Label11->setWordWrap(true);
    Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QFont small = Label11->font();
        // Only Label11 gets the 10-pixel font, which keeps a long folder path within its
        // 59-pixel-high box.
        small.setPixelSize(10);
        Label11->setFont(small);
    }
    b.field(TextField9, "TextField9", GroupBox5, {63, 508, 495, 22}, "LT", 7);
    // The default file-name template, made of keys listed in templateKeysTooltip.
    TextField9->setText(QStringLiteral("$[ncode]_$[number]_$[title]  $[subtitle]"));
    TextField9->setToolTip(templateKeysTooltip());
    b.label(Label15, "Label15", GroupBox5, {63, 479, 153, 20}, "LT", 5, QStringLiteral("カスタムファイル名設定"));
    b.make(CheckBox7, "CheckBox7", GroupBox5, {63, 543, 79, 20}, "LT", 6, QStringLiteral("正規表現"));
    // The search and replace fields start disabled.
    b.field(TextField10, "TextField10", GroupBox5, {197, 542, 361, 22}, "LT", 11)->setEnabled(false);
    b.label(Label16, "Label16", GroupBox5, {159, 539, 35, 20}, "LT", 12, QStringLiteral("検索"));
    b.field(TextField11, "TextField11", GroupBox5, {197, 575, 361, 22}, "LT", 13)->setEnabled(false);
    b.label(Label17, "Label17", GroupBox5, {159, 572, 35, 20}, "LT", 14, QStringLiteral("置換"));
    b.button(PushButton16, "PushButton16", GroupBox5, {387, 479, 171, 20}, "LT", 15,
           QStringLiteral("カスタムファイル名初期化"));
    PushButton16->setToolTip(templateKeysTooltip());
    b.make(CheckBox10, "CheckBox10", GroupBox5, {38, 418, 520, 20}, "LT", 16, QStringLiteral("タイトル整形"));

    // Handlers are connected only after the defaults above are set, so the setChecked calls at
    // creation run none of them.
    connect(CheckBox1, &QCheckBox::toggled, this, &Window1::CheckBox1_Action);
    // A radio group emits toggled for the button turned off as well as the one turned on; only the
    // one turned on calls its handler.
    connect(RadioButton5, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton5_Action(); });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton4_Action(); });
    connect(PopupMenu4, &QComboBox::currentIndexChanged, this, &Window1::PopupMenu4_Change);
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton3_Action(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton2_Action(); });
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton1_Action(); });
    connect(PushButton8, &QPushButton::clicked, this, &Window1::PushButton8_Action);
    connect(CheckBox7, &QCheckBox::toggled, this, &Window1::CheckBox7_Action);
    connect(PushButton16, &QPushButton::clicked, this, &Window1::PushButton16_Action);
}

void Window1::createSearchPage(ControlBuilder &b)
{
    QWidget *page = m_pages[1];

    b.make(Listbox2, "Listbox2", page, {18, 100, 563, 226}, "LTR", 4);
    // The queue list has eight columns, extended selection, rows that can be dragged into a new
    // order and resizable columns.
    setupList(Listbox2, 8, QStringLiteral("*,20%,15%,10%,10%,0,0,0"), kResultHeadings,
              QAbstractItemView::ExtendedSelection, true, true);
    b.button(PushButton9, "PushButton9", page, {501, 68, 80, 20}, "TR", 2, QStringLiteral("リスト登録"));
    // "一括ダウンロード" lives on the download page but is created here.
    b.button(PushButton10, "PushButton10", m_pages[0], {454, 702, 127, 20}, "RB", 14, QStringLiteral("一括ダウンロード"));
    PushButton10->setEnabled(false);
    // Outside a dialog, default only marks the button visually; pressing it on Return is done by
    // keyPressEvent.
    PushButton10->setDefault(true);
    b.button(PushButton11, "PushButton11", page, {501, 36, 80, 20}, "TR", 3, QStringLiteral("全てクリア"));
    b.make(Listbox3, "Listbox3", page, {18, 415, 563, 114}, "LTR", 16);
    // The search result list has nine columns, single selection and no row dragging.
    setupList(Listbox3, 9, QStringLiteral("*,20%,15%,10%,10%,0,0,0,0"), kResultHeadings,
              QAbstractItemView::SingleSelection, false, true);
    b.label(Label12, "Label12", page, {18, 38, 214, 17}, "LT", 0, QStringLiteral("ダウンロード順番待ちリスト"));
    b.label(Label13, "Label13", page, {18, 358, 35, 20}, "LT", 5, QStringLiteral("検索"));
    b.field(TextField6, "TextField6", page, {221, 357, 268, 22}, "LTR", 7, QStringLiteral("検索ワード入力欄"));
    b.button(PushButton12, "PushButton12", page, {501, 357, 80, 20}, "TR", 14, QStringLiteral("検索"));
    b.make(TextArea2, "TextArea2", page, {18, 541, 563, 149}, "LTRB", 17);
    TextArea2->setAcceptRichText(true);
    TextArea2->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With no horizontal scroll bar, long lines in the text area wrap instead.
    TextArea2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    b.button(PushButton13, "PushButton13", page, {408, 702, 173, 20}, "RB", 18, QStringLiteral("順番待ちリストへ登録"));
    b.field(TextField7, "TextField7", page, {18, 68, 471, 22}, "LTR", 1, QStringLiteral("URL もしくは Nコードを入力"));
    b.make(CheckBox2, "CheckBox2", page, {103, 358, 115, 20}, "LT", 6, QStringLiteral("アダルト"));
    b.make(CheckBox3, "CheckBox3", page, {18, 386, 80, 20}, "TR", 8, QStringLiteral("タイトル"));
    // Only the title box starts checked among the search fields.
    CheckBox3->setChecked(true);
    b.make(CheckBox4, "CheckBox4", page, {190, 386, 55, 20}, "TR", 10, QStringLiteral("作者"));
    b.make(CheckBox5, "CheckBox5", page, {103, 386, 86, 20}, "TR", 9, QStringLiteral("あらすじ"));
    b.field(TextField8, "TextField8", page, {381, 385, 108, 22}, "TR", 13, QStringLiteral("除外ワード入力欄"));
    b.label(Label14, "Label14", page, {340, 386, 37, 20}, "TR", 12, QStringLiteral("除外："));
    b.button(PushButton14, "PushButton14", page, {501, 386, 80, 20}, "TR", 15, QStringLiteral("クリア"));
    b.make(CheckBox6, "CheckBox6", page, {249, 386, 86, 20}, "TR", 11, QStringLiteral("キーワード"));
    b.label(Label18, "Label18", page, {389, 38, 100, 20}, "TR", 20, QStringLiteral("項目"), Qt::AlignRight);
    // "適用" of the settings page.
    b.button(PushButton15, "PushButton15", m_pages[2], {501, 702, 80, 20}, "LT", 5, QStringLiteral("適用"));

    connect(Listbox2, &ColorListBox::DoubleClick, this, &Window1::Listbox2_DoubleClick);
    connect(Listbox2, &ColorListBox::Change, this, &Window1::Listbox2_Change);
    connect(PushButton9, &QPushButton::clicked, this, &Window1::PushButton9_Action);
    connect(PushButton10, &QPushButton::clicked, this, &Window1::PushButton10_Action);
    connect(PushButton11, &QPushButton::clicked, this, &Window1::PushButton11_Action);
    connect(Listbox3, &ColorListBox::DoubleClick, this, &Window1::Listbox3_DoubleClick);
    connect(Listbox3, &ColorListBox::Change, this, &Window1::Listbox3_Change);
    // The list calls this callback to draw a cell's text and receives the handler's result.
    Listbox3->cellTextPaint = [this](QPainter *g, int row, int column, int x, int y) {
        return Listbox3_CellTextPaint(g, row, column, x, y);
    };
    watchKeys(TextField6);
    connect(PushButton12, &QPushButton::clicked, this, &Window1::PushButton12_Action);
    connect(PushButton13, &QPushButton::clicked, this, &Window1::PushButton13_Action);
    watchKeys(TextField7);
    connect(PushButton14, &QPushButton::clicked, this, &Window1::PushButton14_Action);
    connect(PushButton15, &QPushButton::clicked, this, &Window1::PushButton15_Action);
}

void Window1::createFolderListPage(ControlBuilder &b)
{
    QWidget *page = m_pages[3];
    QWidget *searchPage = m_pages[1];
    QWidget *settingsPage = m_pages[2];

    b.make(Listbox4, "Listbox4", page, {18, 108, 563, 582}, "LTRB", 0);
    // The folder list has four columns, extended selection, row dragging and resizable columns.
    setupList(Listbox4, 4, QStringLiteral("60%,20%,20%,0%"),
              {QStringLiteral("タイトル"), QStringLiteral("作者"), QStringLiteral("Nコード"), QStringLiteral(" ")},
              QAbstractItemView::ExtendedSelection, true, true);
    b.button(PushButton17, "PushButton17", page, {501, 702, 80, 20}, "RB", 1, QStringLiteral("選択登録"));

    // On the settings page this box ranks 1, so focus goes GroupBox3, GroupBox6, GroupBox4,
    // GroupBox1, GroupBox5 and then the apply button.
    b.make(GroupBox6, "GroupBox6", settingsPage, {441, 38, 137, 102}, "LT", 1, QStringLiteral("最新版確認"));
    // The check box has no text of its own; Label19 beside it carries the wording.
    b.make(CheckBox8, "CheckBox8", GroupBox6, {449, 63, 20, 20}, "LT", 0, QString());
    CheckBox8->setChecked(true);
    b.label(Label19, "Label19", GroupBox6, {471, 63, 87, 68}, "LT", 1, QStringLiteral("起動時に最新版があればメッセージを表示する"));
    Label19->setWordWrap(true);
    Label19->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    b.label(Label20, "Label20", page, {18, 702, 100, 20}, "LB", 2, QStringLiteral("項目"));
    b.button(PushButton18, "PushButton18", page, {18, 38, 80, 20}, "LT", 3, QStringLiteral("表示する"));
    b.button(PushButton19, "PushButton19", page, {110, 38, 80, 20}, "LT", 4, QStringLiteral("全てクリア"));
    b.button(PushButton20, "PushButton20", page, {380, 38, 81, 20}, "TR", 5, QStringLiteral("リスト読込"));
    b.button(PushButton21, "PushButton21", page, {473, 38, 108, 20}, "TR", 6, QStringLiteral("リスト書き出し"));
    // Placed on the search page with rank 21, after that page's Label18 at rank 20.
    b.button(PushButton22, "PushButton22", searchPage, {18, 702, 80, 20}, "LB", 21, QStringLiteral("サイトへ"));
    b.button(PushButton23, "PushButton23", page, {378, 702, 111, 20}, "RB", 7, QStringLiteral("フォルダを開く"));
    b.field(TextField12, "TextField12", page, {265, 70, 224, 20}, "LTR", 8);
    b.button(PushButton24, "PushButton24", page, {501, 70, 80, 20}, "TR", 9, QStringLiteral("検索"));
    b.make(RadioButton6, "RadioButton6", page, {18, 71, 80, 20}, "LT", 10, QStringLiteral("タイトル"));
    // Title is the search field selected at the start.
    RadioButton6->setChecked(true);
    b.make(RadioButton7, "RadioButton7", page, {110, 71, 61, 20}, "LT", 11, QStringLiteral("作者"));
    b.make(RadioButton8, "RadioButton8", page, {173, 71, 80, 20}, "LT", 12, QStringLiteral("Nコード"));

    // The hidden controls of the search page: the second site's filters, its
    // detail button, and the two mode check boxes.
    b.make(CheckBox11, "CheckBox11", searchPage, {57, 358, 45, 20}, "LT", 22, QStringLiteral("K"));
    // The hidden controls still take part in layout and focus order.
    CheckBox11->hide();
    // Each popup starts on its first row, 指定しない.
    b.popup(PopupMenu5, "PopupMenu5", searchPage, {103, 332, 214, 20}, "LT", 23,
          {QStringLiteral("指定しない"), QStringLiteral("異世界ファンタジー"), QStringLiteral("現代ファンタジー"),
           QStringLiteral("SF"), QStringLiteral("恋愛"), QStringLiteral("ラブコメ"), QStringLiteral("現代ドラマ"),
           QStringLiteral("ホラー"), QStringLiteral("ミステリー"), QStringLiteral("エッセイ・ノンフィクション"),
           QStringLiteral("歴史・時代・伝奇"), QStringLiteral("創作論・評論"), QStringLiteral("詩・童話・その他")});
    b.popup(PopupMenu6, "PopupMenu6", searchPage, {392, 332, 97, 20}, "LT", 24,
          {QStringLiteral("指定しない"), QStringLiteral("連載中"), QStringLiteral("完結済")});
    b.label(Label21, "Label21", searchPage, {46, 332, 55, 20}, "LT", 25, QStringLiteral("ジャンル"));
    b.label(Label22, "Label22", searchPage, {333, 332, 55, 20}, "LT", 26, QStringLiteral("執筆状況"));
    b.popup(PopupMenu7, "PopupMenu7", searchPage, {89, 525, 97, 20}, "LT", 27,
          {QStringLiteral("指定しない"), QStringLiteral("〜★9"), QStringLiteral("★10〜"), QStringLiteral("★100〜"),
           QStringLiteral("★500〜"), QStringLiteral("★1,000〜"), QStringLiteral("★2,000〜"), QStringLiteral("★3,000〜"),
           QStringLiteral("★5,000〜"), QStringLiteral("★7,000〜"), QStringLiteral("★10,000〜")});
    b.label(Label23, "Label23", searchPage, {46, 525, 42, 20}, "LT", 28, QStringLiteral("★の数"));
    b.popup(PopupMenu8, "PopupMenu8", searchPage, {237, 525, 98, 20}, "LT", 29,
          {QStringLiteral("指定しない"), QStringLiteral("短編（〜2万文字）"), QStringLiteral("中編（2万文字〜8万文字）"),
           QStringLiteral("長編（8万文字〜）"), QStringLiteral("長編（50万文字〜）"), QStringLiteral("長編（100万文字〜）"),
           QStringLiteral("長編（200万文字〜）"), QStringLiteral("長編（300万文字〜）"),
           QStringLiteral("長編（400万文字〜）"), QStringLiteral("長編（500万文字〜）"),
           QStringLiteral("長編（1,000万文字〜）")});
    b.label(Label24, "Label24", searchPage, {194, 525, 42, 20}, "LT", 30, QStringLiteral("文字数"));
    for (QWidget *hidden : {static_cast<QWidget *>(PopupMenu5), static_cast<QWidget *>(PopupMenu6),
                            static_cast<QWidget *>(Label21), static_cast<QWidget *>(Label22),
                            static_cast<QWidget *>(PopupMenu7), static_cast<QWidget *>(Label23),
                            static_cast<QWidget *>(PopupMenu8), static_cast<QWidget *>(Label24)})
        hidden->hide();
    b.button(PushButton25, "PushButton25", searchPage, {110, 702, 80, 20}, "LB", 31, QStringLiteral("詳細"));
    PushButton25->hide();
    b.make(CheckBox12, "CheckBox12", searchPage, {221, 702, 148, 20}, "LB", 32, QStringLiteral("待機モード"));
    CheckBox12->hide();

    connect(Listbox4, &ColorListBox::CellAction, this, &Window1::Listbox4_CellAction);
    Listbox4->cellClick = [this](int row, int column, int x, int y) { return Listbox4_CellClick(row, column, x, y); };
    connect(Listbox4, &ColorListBox::Change, this, &Window1::Listbox4_Change);
    connect(Listbox4, &ColorListBox::DoubleClick, this, &Window1::Listbox4_DoubleClick);
    connect(PushButton17, &QPushButton::clicked, this, &Window1::PushButton17_Action);
    connect(PushButton18, &QPushButton::clicked, this, &Window1::PushButton18_Action);
    connect(PushButton19, &QPushButton::clicked, this, &Window1::PushButton19_Action);
    connect(PushButton20, &QPushButton::clicked, this, &Window1::PushButton20_Action);
    connect(PushButton21, &QPushButton::clicked, this, &Window1::PushButton21_Action);
    connect(PushButton22, &QPushButton::clicked, this, &Window1::PushButton22_Action);
    connect(PushButton23, &QPushButton::clicked, this, &Window1::PushButton23_Action);
    watchKeys(TextField12);
    connect(PushButton24, &QPushButton::clicked, this, &Window1::PushButton24_Action);
    connect(CheckBox11, &QCheckBox::toggled, this, &Window1::CheckBox11_ValueChanged);
    // This button acts on pressed, when the mouse goes down, not on a completed click.
    connect(PushButton25, &QPushButton::pressed, this, &Window1::PushButton25_Pressed);
    connect(CheckBox12, &QCheckBox::toggled, this, &Window1::CheckBox12_ValueChanged);
}

void Window1::createChildren()
{
    // Gives a helper its object name, as the builder does for controls.
    auto named = [](QObject *child, const char *name) { child->setObjectName(QString::fromLatin1(name)); };
    // Each timer is created with its period and starting mode and is owned by the window.
    auto timer = [this, &named](ModeTimer *&member, const char *name, int period, int mode) {
        member = new ModeTimer(period, mode, this);
        named(member, name);
    };

    // The helper objects are owned by the window, so they are deleted along with it.
    DownloadSocket1 = new DownloadSocket(this);
    named(DownloadSocket1, "DownloadSocket1");
    // The window's start values replace the 10000 of the constructor; the
    // socket's own time-out timer keeps its period.
    DownloadSocket1->TimeOut = 0;
    connect(DownloadSocket1, &DownloadSocket::DownloadError, this, &Window1::DownloadSocket1_DownloadError);
    connect(DownloadSocket1, &DownloadSocket::I_DownloadStart, this, &Window1::DownloadSocket1_I_DownloadStart);
    connect(DownloadSocket1, &DownloadSocket::I_FileSize, this, &Window1::DownloadSocket1_I_FileSize);
    connect(DownloadSocket1, &DownloadSocket::Error, this, &Window1::DownloadSocket1_Error);

    InfoDownloadSocket1 = new InfoDownloadSocket(this);
    named(InfoDownloadSocket1, "InfoDownloadSocket1");
    connect(InfoDownloadSocket1, &InfoDownloadSocket::Soce, this, &Window1::InfoDownloadSocket1_Soce);
    // Every timer starts Off except DownloadListCheckTimer, which starts in Multiple mode.
    timer(DownloadTimer1, "DownloadTimer1", DownloadTimerPeriod, ModeTimer::Off);
    connect(DownloadTimer1, &ModeTimer::action, this, &Window1::DownloadTimer1_Action);
    timer(DownloadPageTimer1, "DownloadPageTimer1", DownloadPageTimerPeriod, ModeTimer::Off);
    connect(DownloadPageTimer1, &ModeTimer::action, this, &Window1::DownloadPageTimer1_Action);
    InfoDownloadSocket2 = new InfoDownloadSocket(this);
    named(InfoDownloadSocket2, "InfoDownloadSocket2");
    connect(InfoDownloadSocket2, &InfoDownloadSocket::Soce, this, &Window1::InfoDownloadSocket2_Soce);
    timer(RetryTimer, "RetryTimer", RetryTimerPeriod, ModeTimer::Off);
    connect(RetryTimer, &ModeTimer::action, this, &Window1::RetryTimer_Action);
    timer(NextTimer, "NextTimer", NextTimerPeriod, ModeTimer::Off);
    connect(NextTimer, &ModeTimer::action, this, &Window1::NextTimer_Action);
    InfoDownloadSocket3 = new InfoDownloadSocket(this);
    named(InfoDownloadSocket3, "InfoDownloadSocket3");
    connect(InfoDownloadSocket3, &InfoDownloadSocket::Soce, this, &Window1::InfoDownloadSocket3_Soce);
    connect(InfoDownloadSocket3, &InfoDownloadSocket::DownloadError, this, &Window1::InfoDownloadSocket3_DownloadError);
    KensakuConnection = new URLConnection(this);
    named(KensakuConnection, "KensakuConnection");
    connect(KensakuConnection, &URLConnection::ContentReceived, this, &Window1::KensakuConnection_ContentReceived);
    DownloadMain = new DownloadURL(this);
    named(DownloadMain, "DownloadMain");
    // The signal comes from URLConnection, so DownloadMain is a URLConnection with FileReceived
    // answering its downloads.
    connect(DownloadMain, &URLConnection::FileReceived, this, &Window1::DownloadMain_FileReceived);
    // The only timer created running, firing every 1000 ms from the start.
    timer(DownloadListCheckTimer, "DownloadListCheckTimer", DownloadListCheckPeriod, ModeTimer::Multiple);
    connect(DownloadListCheckTimer, &ModeTimer::action, this, &Window1::DownloadListCheckTimer_Action);
    timer(AutoNextTimer, "AutoNextTimer", AutoNextTimerPeriod, ModeTimer::Off);
    connect(AutoNextTimer, &ModeTimer::action, this, &Window1::AutoNextTimer_Action);
    timer(CountDownTimer, "CountDownTimer", CountDownTimerPeriod, ModeTimer::Off);
    connect(CountDownTimer, &ModeTimer::action, this, &Window1::CountDownTimer_Action);
    Info2URLConnection = new URLConnection(this);
    named(Info2URLConnection, "Info2URLConnection");
    connect(Info2URLConnection, &URLConnection::ContentReceived, this, &Window1::Info2URLConnection_ContentReceived);
    Info1URLConnection = new URLConnection(this);
    named(Info1URLConnection, "Info1URLConnection");
    connect(Info1URLConnection, &URLConnection::ContentReceived, this, &Window1::Info1URLConnection_ContentReceived);
    InfoDownloadSocket4 = new InfoDownloadSocket(this);
    named(InfoDownloadSocket4, "InfoDownloadSocket4");
    connect(InfoDownloadSocket4, &InfoDownloadSocket::Soce, this, &Window1::InfoDownloadSocket4_Soce);
    // SakuhinInfoConnection's answers also arrive through URLConnection's ContentReceived.
    SakuhinInfoConnection = new SakuhinInfoURLConnection(this);
    named(SakuhinInfoConnection, "SakuhinInfoConnection");
    connect(SakuhinInfoConnection, &URLConnection::ContentReceived, this,
            &Window1::SakuhinInfoConnection_ContentReceived);
    timer(SakuhinInfoRetryTimer, "SakuhinInfoRetryTimer", SakuhinInfoRetryPeriod, ModeTimer::Off);
    connect(SakuhinInfoRetryTimer, &ModeTimer::action, this, &Window1::SakuhinInfoRetryTimer_Action);
    KensakuKakuConnection = new URLConnection(this);
    named(KensakuKakuConnection, "KensakuKakuConnection");
    connect(KensakuKakuConnection, &URLConnection::ContentReceived, this,
            &Window1::KensakuKakuConnection_ContentReceived);
    // Both TCP sockets are wired the same way to their own Connected, data and Error handlers.
    TCPSocket2 = new TCPSocket(this);
    named(TCPSocket2, "TCPSocket2");
    connect(TCPSocket2, &TCPSocket::Connected, this, &Window1::TCPSocket2_Connected);
    connect(TCPSocket2, &TCPSocket::DataAvailable, this, &Window1::TCPSocket2_DataReceived);
    connect(TCPSocket2, &TCPSocket::Error, this, &Window1::TCPSocket2_Error);
    timer(ServerTimer1, "ServerTimer1", ServerTimerPeriod, ModeTimer::Off);
    // ServerTimer1 starts Off and runs ServerTimer1_Run every 3000 ms once it is turned on.
    connect(ServerTimer1, &ModeTimer::action, this, &Window1::ServerTimer1_Run);
    TCPSocket1 = new TCPSocket(this);
    named(TCPSocket1, "TCPSocket1");
    connect(TCPSocket1, &TCPSocket::Connected, this, &Window1::TCPSocket1_Connected);
    connect(TCPSocket1, &TCPSocket::DataAvailable, this, &Window1::TCPSocket1_DataReceived);
    connect(TCPSocket1, &TCPSocket::Error, this, &Window1::TCPSocket1_Error);
}
