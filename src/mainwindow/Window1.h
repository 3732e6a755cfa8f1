#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextEdit;

class AnchorLayout;
class ColorListBox;
class DownloadSocket;
class DownloadURL;
class InfoDownloadSocket;
class ModeTimer;
class SakuhinInfoURLConnection;
class TabPanel;
class TCPSocket;
class URLConnection;

// The main window: the run's shared state, the four tabs of controls, every
// timer, socket and HTTP connection, and every handler and feature operation.
// Handlers and operations are defined in the folder of the subsystem that owns
// them (Window1*.cpp files under src/).
class Window1 : public QMainWindow
{
    Q_OBJECT

public:
    // The one main window of the run, created on first use.
    static Window1 *instance();
    // The window if it exists, without creating it.
    static Window1 *existing();
    ~Window1() override;

    // Bounds of the content area in screen coordinates (what the preference
    // file stores as Top, Left, Width and Height).
    QRect contentBounds() const;
    void setContentBounds(const QRect &bounds);

    // The menu item of that name ("Preference", "EditCopy", ...).
    QAction *menuItem(const QString &name) const;

    // ---- State of the run ----
    QString p_DownloadFolder;              // title folder being written; empty: none
    bool p_DownloadStartCheck = false;
    double p_SpeedTicks = 0;
    double p_AllSpeedResumeSize = 0;
    QStringList p_hankaku;
    QStringList p_code;
    QString p_DownloadHost;
    QStringList p_kaigyou;
    bool p_DownloadCompleteCheck = false;
    QString p_DownloadPageURL;
    QString p_WriterName;
    QString p_NovelTitle;
    QList<QJsonObject> p_NovelData;
    QString p_ncode;
    bool p_DownloadPageCheck = false;
    QString p_MainURL;
    QString p_arasuji;
    bool p_PDF_DownloadCheck = false;
    QString p_TextCode;
    QString p_Hankakumoji;
    QString p_Kaigyo;
    bool p_Novel18check = false;
    qint64 p_Retry = 0;
    bool p_ListTorokuCheck = false;
    bool p_AutoDownloadCheck = false;
    qint64 p_CountDownCount = 0;
    bool p_SingleDownloadCheck = false;
    QStringList p_DownloadBrowserNcode;
    bool p_WanpakuCheck = false;
    qint64 p_Condition = 1;
    qint64 p_SaidaiSu = 5;
    QList<QStringList> p_ListKioku;        // rows of four cells
    bool p_KakuyomuCheck = false;
    QString p_NovelInfo;
    bool p_kakuyomuInfoCheck = false;
    qint64 p_Ton = 0;
    QString p_TCP2_Buffer;
    QString p_TonDLFile;                   // relay episode destination; empty: none

    // Milliseconds of silence that end the login and the version check: 10 s,
    // unless a test that must not race it lengthens it.
    double PageClientTimeOut = 10000;

    // ---- Controls, in creation order ----
    TabPanel *TabPanel1 = nullptr;
    QPushButton *PushButton6 = nullptr;
    QLabel *Label7 = nullptr;
    QPushButton *PushButton4 = nullptr;
    QPushButton *PushButton3 = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *TextField4 = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *TextField3 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *PushButton2 = nullptr;
    QLineEdit *TextField2 = nullptr;
    ColorListBox *Listbox1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *PushButton1 = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *TextField5 = nullptr;
    QLineEdit *TextField1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label25 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QRadioButton *RadioButton5 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *PopupMenu3 = nullptr;
    QComboBox *PopupMenu2 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *PopupMenu1 = nullptr;
    QLabel *Label2 = nullptr;
    QCheckBox *CheckBox9 = nullptr;
    QGroupBox *GroupBox5 = nullptr;
    QComboBox *PopupMenu4 = nullptr;
    QLabel *Label8 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QLabel *Label10 = nullptr;
    QPushButton *PushButton8 = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *TextField9 = nullptr;
    QLabel *Label15 = nullptr;
    QCheckBox *CheckBox7 = nullptr;
    QLineEdit *TextField10 = nullptr;
    QLabel *Label16 = nullptr;
    QLineEdit *TextField11 = nullptr;
    QLabel *Label17 = nullptr;
    QPushButton *PushButton16 = nullptr;
    QCheckBox *CheckBox10 = nullptr;
    ColorListBox *Listbox2 = nullptr;
    QPushButton *PushButton9 = nullptr;
    QPushButton *PushButton10 = nullptr;
    QPushButton *PushButton11 = nullptr;
    ColorListBox *Listbox3 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLineEdit *TextField6 = nullptr;
    QPushButton *PushButton12 = nullptr;
    QTextEdit *TextArea2 = nullptr;
    QPushButton *PushButton13 = nullptr;
    QLineEdit *TextField7 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QLineEdit *TextField8 = nullptr;
    QLabel *Label14 = nullptr;
    QPushButton *PushButton14 = nullptr;
    QCheckBox *CheckBox6 = nullptr;
    QLabel *Label18 = nullptr;
    QPushButton *PushButton15 = nullptr;
    ColorListBox *Listbox4 = nullptr;
    QPushButton *PushButton17 = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QCheckBox *CheckBox8 = nullptr;
    QLabel *Label19 = nullptr;
    QLabel *Label20 = nullptr;
    QPushButton *PushButton18 = nullptr;
    QPushButton *PushButton19 = nullptr;
    QPushButton *PushButton20 = nullptr;
    QPushButton *PushButton21 = nullptr;
    QPushButton *PushButton22 = nullptr;
    QPushButton *PushButton23 = nullptr;
    QLineEdit *TextField12 = nullptr;
    QPushButton *PushButton24 = nullptr;
    QRadioButton *RadioButton6 = nullptr;
    QRadioButton *RadioButton7 = nullptr;
    QRadioButton *RadioButton8 = nullptr;
    QCheckBox *CheckBox11 = nullptr;
    QComboBox *PopupMenu5 = nullptr;
    QComboBox *PopupMenu6 = nullptr;
    QLabel *Label21 = nullptr;
    QLabel *Label22 = nullptr;
    QComboBox *PopupMenu7 = nullptr;
    QLabel *Label23 = nullptr;
    QComboBox *PopupMenu8 = nullptr;
    QLabel *Label24 = nullptr;
    QPushButton *PushButton25 = nullptr;
    QCheckBox *CheckBox12 = nullptr;

    // ---- Child objects, in creation order ----
    DownloadSocket *DownloadSocket1 = nullptr;
    InfoDownloadSocket *InfoDownloadSocket1 = nullptr;
    ModeTimer *DownloadTimer1 = nullptr;
    ModeTimer *DownloadPageTimer1 = nullptr;
    InfoDownloadSocket *InfoDownloadSocket2 = nullptr;
    ModeTimer *RetryTimer = nullptr;
    ModeTimer *NextTimer = nullptr;
    InfoDownloadSocket *InfoDownloadSocket3 = nullptr;
    URLConnection *KensakuConnection = nullptr;
    DownloadURL *DownloadMain = nullptr;
    ModeTimer *DownloadListCheckTimer = nullptr;
    ModeTimer *AutoNextTimer = nullptr;
    ModeTimer *CountDownTimer = nullptr;
    URLConnection *Info2URLConnection = nullptr;
    URLConnection *Info1URLConnection = nullptr;
    InfoDownloadSocket *InfoDownloadSocket4 = nullptr;
    SakuhinInfoURLConnection *SakuhinInfoConnection = nullptr;
    ModeTimer *SakuhinInfoRetryTimer = nullptr;
    URLConnection *KensakuKakuConnection = nullptr;
    TCPSocket *TCPSocket2 = nullptr;
    ModeTimer *ServerTimer1 = nullptr;
    TCPSocket *TCPSocket1 = nullptr;

    // ---- Control and child event handlers ----
    // Settings tab and tab panel (src/app/Window1Settings.cpp)
    void TabPanel1_Change();
    bool TabPanel1_MouseDown(int x, int y);
    void CheckBox1_Action();
    void RadioButton5_Action();
    void RadioButton4_Action();
    void PopupMenu4_Open();
    void PopupMenu4_Change();
    void RadioButton3_Action();
    void RadioButton2_Action();
    void RadioButton1_Action();
    void PushButton8_Action();
    void CheckBox7_Action();
    void PushButton16_Action();
    void PushButton15_Action();

    // Download controller (src/download/)
    void PushButton4_Action();
    void PushButton3_Action();
    void PushButton2_Action();
    bool TextField2_KeyDown(const QString &key);
    void Listbox1_Change();
    void Listbox1_CellAction(int row, int column);
    bool Listbox1_CellClick(int row, int column, int x, int y);
    bool Listbox1_MouseDown(int x, int y);
    void PushButton1_Action();
    void Listbox2_DoubleClick();
    void Listbox2_Change();
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    bool TextField7_KeyDown(const QString &key);
    void InfoDownloadSocket1_Soce(const QByteArray &text);
    void DownloadTimer1_Action();
    void DownloadPageTimer1_Action();
    void RetryTimer_Action();
    void NextTimer_Action();
    void DownloadMain_FileReceived(const QString &url, int status, const QString &file);
    void DownloadListCheckTimer_Action();
    void AutoNextTimer_Action();
    void CountDownTimer_Action();
    void Info1URLConnection_ContentReceived(const QString &url, int status, const QByteArray &content);

    // Search and novel information (src/search/)
    void PushButton6_Action();
    void Listbox3_DoubleClick();
    void Listbox3_Change();
    void Listbox3_Open();
    bool Listbox3_CellTextPaint(QPainter *g, int row, int column, int x, int y);
    bool TextField6_KeyDown(const QString &key);
    void PushButton12_Action();
    void PushButton13_Action();
    void PushButton14_Action();
    void PushButton22_Action();
    void CheckBox11_ValueChanged();
    void PushButton25_Pressed();
    void InfoDownloadSocket2_Soce(const QByteArray &text);
    void KensakuConnection_ContentReceived(const QString &url, int status, const QByteArray &content);
    void Info2URLConnection_ContentReceived(const QString &url, int status, const QByteArray &content);
    void SakuhinInfoConnection_ContentReceived(const QString &url, int status, const QByteArray &content);
    void SakuhinInfoRetryTimer_Action();
    void KensakuKakuConnection_ContentReceived(const QString &url, int status, const QByteArray &content);

    // Download-folder list (src/folderlist/)
    bool Listbox4_CellClick(int row, int column, int x, int y);
    void Listbox4_CellAction(int row, int column);
    void Listbox4_Change();
    void Listbox4_DoubleClick();
    void PushButton17_Action();
    void PushButton18_Action();
    void PushButton19_Action();
    void PushButton20_Action();
    void PushButton21_Action();
    void PushButton23_Action();
    bool TextField12_KeyDown(const QString &key);
    void PushButton24_Action();

    // Relay (src/relay/)
    void CheckBox12_ValueChanged();
    void TCPSocket2_Connected();
    void TCPSocket2_DataReceived();
    void TCPSocket2_Error(int error);
    void ServerTimer1_Run();
    void TCPSocket1_Connected();
    void TCPSocket1_DataReceived();
    void TCPSocket1_Error(int error);

    // File-download socket (src/filedownload/)
    void DownloadSocket1_DownloadError(int code, const QString &fileName, const QString &url,
                                       const QString &statusText);
    void DownloadSocket1_I_DownloadStart(double totalSize, double resumeOffset, const QString &fileName);
    void DownloadSocket1_I_FileSize(double totalSize, double savedBytes);
    void DownloadSocket1_Error();

    // Page client uses: login and version check (src/pageclient/)
    void InfoDownloadSocket3_Soce(const QByteArray &text);
    void InfoDownloadSocket3_DownloadError(int code, const QString &fileName, const QString &url,
                                           const QByteArray &header, const QString &statusText);
    void InfoDownloadSocket4_Soce(const QByteArray &text);

    // The window's own open and close (src/app/Window1Settings.cpp)
    void Event_Open();
    void Event_Close();

    // ---- Feature operations ----
    void MP_SingleDownloadStart(const QString &url, const QString &partTitle, qint64 mode, const QString &number);
    bool MP_DownloadFolder();
    QString MP_DownloadFolderSelect();
    void MP_Stop();
    QString MP_RefererSet(const QString &url);
    QString MP_SpeedCheck(double savedBytes);
    QString MP_RemainTime(double totalSize, double savedBytes, qint64 speed);
    void MP_FileNameDisplay(const QString &text);
    QString MP_HTMLsep(const QString &page, const QString &attribute);
    void MP_InFormSoce(const QString &page);
    void MP_FormInitialize();
    void MP_SelectForm(const QString &page);
    void MP_FormGetDownload();
    void MP_import(const QString &url);
    void MP_DLfolderOpen();
    void MP_AllStop();
    void MP_ProgressCheck();
    QString MP_Rep_FileName(const QString &name, const QString &folder);
    void MP_GetAPI_DATA(const QString &text);
    void MP_GetInfo(const QString &body);
    void MP_NextDownload(bool skipped);
    QString MP_FileName(const QString &number, const QString &partTitle, qint64 mode, bool pdf);
    void MP_MainPageSource(const QString &page);
    void MP_PDF_Menu_Check(bool textFiles);
    void MP_PDF_Download();
    void MP_SetCookie(const QByteArray &answer);
    bool MP_Login();
    void MP_ListToroku(const QJsonObject &record, const QString &secondSitePage); // empty record: none
    void MP_AutoDownload();
    void MP_Download();
    QString MP_RegEX(const QString &text, const QString &pattern, const QString &replacement, bool caseSensitive);
    void MP_PrefWrite();
    void MP_FolderListRead();
    void MP_FolderItem(const QString &folder, qint64 depth);
    bool MP_ItemCheck(const QString &path);
    QString MP_NcodeSuisoku(const QString &fileName);
    bool MP_SaidaiToroku();
    void MP_UpdateCheck();
    void MP_SakuhinInfo(const QString &ncode);
    void MP_ListKioku();
    void MP_kakuyomuText(const QString &text, const QString &file);
    QString MP_HTMLtoTEXT(const QString &html);
    void MP_KakuyomuInfo(const QString &page, const QString &url, QStringList &row);
    void MP_AozoraHenkan(const QString &file);
    QString MP_HozonFoloderNovelTitleNameHenkan(const QString &title);
    bool MP_TitleNamemyCheck(const QString &text);
    void MP_TonMain(const QByteArray &page);
    void MP_TonTCP2(const QString &message);
    void MP_TonTCP1(const QString &message);
    void MP_TonDLText(const QByteArray &body);
    // The text conversion chain: width, character code and line end as the
    // three text popups choose; records the choices in p_Hankakumoji,
    // p_TextCode and p_Kaigyo.
    QByteArray MP_ConvertText(const QString &text);
    // Drops the page request under way (main page or text-download page) and
    // stops DownloadPageTimer1, so a late answer changes nothing.
    void MP_CancelPageRequest();
    // Relay client: sends a page fetch (cookie, address) or an episode text
    // fetch (address, cookie; the answer goes into the file) to the server
    // copy. False, with nothing sent, when the relay socket is not connected.
    bool MP_TonSendPageFetch(const QString &cookie, const QString &url);
    bool MP_TonSendTextFetch(const QString &url, const QString &cookie, const QString &file);

    // ---- Settings-tab working state (defined with the settings handlers) ----
    // True while Event_Open puts the stored settings into the controls: a
    // change of tab made meanwhile (the login probe's) saves nothing.
    bool m_settingsOpening = false;
    enum class PrefSave { Saved, Refused, NotWritten };
    // MP_PrefWrite with its outcome: Refused when a text could not be stored
    // as entered (kept as before, and reported), NotWritten when the file
    // could not be written.
    PrefSave MP_PrefSave();
    // "OK" beside the login fields exactly while a usable cookie is stored.
    void MP_LoginIndicator();

    // ---- Page-client working state (defined with the login and version check) ----
    // (reserved for src/pageclient/Window1Login.cpp)

    // ---- Working state: Page requests and readers (src/parsing/Window1Parsing.cpp, src/download/Window1PageAnswers.cpp) ----
    // A page request that came to nothing (an error status, no connection, a
    // time-out, a TLS failure, a text-download page without its form): the
    // text goes on the status line and the download is reset, or, in a
    // batch, the novel is skipped.
    void MP_PageFailed(const QString &statusText);
    void Info1URLConnection_Error(const QString &message);
    // True when the page holds the text-download form (a form with an action).
    bool MP_IsDownloadForm(const QString &page);
    // (end of section)

    // ---- Working state: File names, conversion and rewrite (src/parsing/Window1Names.cpp) ----
    // The invalid user search pattern already reported: names are built
    // without it, and it is not reported again for every further name.
    QString m_reportedBadPattern;
    // The files the current download run has named, each with the episode
    // (or "PDF") it belongs to: a second episode that comes out with the same
    // name ends the run instead of being skipped or overwriting the first.
    QHash<QString, QString> m_runFiles;
    // (end of section)

    // ---- Working state: Episode download controller (src/download/Window1Download.cpp) ----
    // Counts episode fetches; an answer whose number is no longer current
    // belongs to a fetch that was stopped and is dropped.
    quint64 m_episodeFetch = 0;
    // The episode (its number, or "PDF") the fetch under way asks for.
    QString m_episodeLabel;
    // Where the search for the next episode row without a done mark starts
    // (DownloadPlan::nextUnmarked); 0 at the start of a run.
    int m_nextEpisodeRow = 0;
    // Fetches the episode into the file over HTTP; only a complete 2xx answer
    // with a body reaches the file, anything else ends the run.
    void MP_FetchEpisode(const QString &url, const QString &file);
    // Ends the run after a failure: the status line shows status; outside a
    // batch the buttons return to idle (message, when given, in a box); in a
    // batch the novel is skipped and the batch goes on.
    void MP_RunFailed(const QString &status, const QString &message = QString());
    // The end of a novel (of episodes, or its PDF edition): idle outside a
    // batch; in a batch the pause before the next novel, or the batch's end.
    void MP_EndNovel(bool afterPdf);
    // Writes "#あらすじ_<N-code>.txt" from a converted copy of the synopsis.
    void MP_WriteSynopsis();
    // Why MP_DownloadFolder last answered False; empty after a cancelled
    // chooser.
    QString m_folderProblem;
    // (end of section)

    // ---- Working state: Address field and hidden commands (src/download/Window1AddressField.cpp) ----
    // The queue row that "リスト取得" took out of the queue for the lookup it
    // starts next; the lookup puts it back at the top when it fails.
    QStringList m_takenQueueRow;
    // (end of section)

    // ---- Working state: Lookup, search and novel information (src/search/) ----
    // One novel lookup and everything its answers need, fixed when it starts.
    // p_ListTorokuCheck marks the next MP_GetAPI_DATA as a registration and is
    // consumed by it; registrations run on a connection of their own and never
    // touch the current novel's fields.
    struct LookupRequest
    {
        bool active = false;
        bool registering = false;
        int kind = 0;            // SearchRequests::LookupInput::Kind
        QString code;            // N-code or work id asked for
        QString address;         // the typed address, trimmed
        bool adult = false;      // the API being asked
        bool adultRetry = false; // the adult API asked after an empty general answer
        QStringList queueRow;    // taken out of the queue for this lookup
        quint64 serial = 0;
    };
    LookupRequest m_lookup;      // the download tab's lookup (Info2URLConnection)
    LookupRequest m_register;    // a registration (m_registerConnection)
    URLConnection *m_registerConnection = nullptr;
    quint64 m_requestSerial = 0;
    // The search in flight and what its answer needs.
    struct SearchRequest
    {
        bool active = false;
        bool adult = false;
        bool secondSite = false;
        quint64 serial = 0;
    };
    SearchRequest m_search;
    // The "詳細" request: the result row it is for, on a connection of its own.
    struct DetailRequest
    {
        bool active = false;
        int row = -1;
        QString address;
        quint64 serial = 0;
    };
    DetailRequest m_detail;
    URLConnection *m_detailConnection = nullptr;
    // The result row under the pointer at the last press or double-click, and
    // the modifier keys held then.
    int m_resultRowUnderPointer = -1;
    Qt::KeyboardModifiers m_resultClickModifiers;

    void MP_SendLookup(LookupRequest &request);
    void MP_LookupAnswer(LookupRequest &request, int status, const QByteArray &body);
    void MP_LookupFailed(LookupRequest &request, const QString &message);
    // Drops the download tab's lookup under way; its queue row goes back.
    void MP_AbandonLookup();
    // Registers one record (adult: found on the adult API) as a queue row.
    void MP_RegisterRecord(const QJsonObject &record, bool adult);
    void MP_SearchFailed(const QString &message);
    void MP_DetailAnswer(int status, const QByteArray &body);
    void MP_DetailFinished();
    // A queue row put back at the top of the queue.
    void MP_PutBackQueueRow(const QStringList &cells);
    // (end of section)

    // ---- Working state: Download-folder list (src/folderlist/) ----
    // The walk of the download folder runs on a worker thread; the tab's
    // buttons stay disabled until its rows are in the list.
    class FolderWalkJob;
    FolderWalkJob *m_folderWalk = nullptr; // the walk under way; nullptr: none
    bool folderWalkRunning() const { return m_folderWalk != nullptr; }
    void folderWalkFinished();
    // Replaces (or extends) Listbox4's rows, without a repaint per row.
    void folderListShow(const QList<QStringList> &rows, bool append);
    // Label20: the row count followed by " 項目".
    void folderListCount();
    void folderTabEnabled(bool enabled);
    // (end of section)

    // ---- Working state: Relay (src/relay/) ----
    // The two sides of the relay connection, made on first use.
    class RelayServer *relayServer();
    class RelayClient *relayClient();
    // Server: newcomers waiting for their handshake beside the client slot.
    class RelayLobby *relayLobby();
    // Server: `session` becomes the session of the client served.
    void relayServe(class RelayServer *session);
    // Server: drops the client and listens again after ServerTimer1.
    void relayServerLost();
    // Client: the connection is gone (closed, failed or dropped); a run that
    // waited for an answer ends with a message.
    void relayClientLost(bool wasWaiting);
    // Client: an answer arrived for the page or the episode asked for last.
    void relayPageArrived(const QByteArray &page);
    void relayTextArrived(const QByteArray &body);
    // Client: ends the download run waiting on the relay, with a message.
    void relayEndRun(const QString &message);
    class RelayServer *m_relayServer = nullptr;
    class RelayLobby *m_relayLobby = nullptr;
    class RelayClient *m_relayClient = nullptr;
    // (end of section)

    // ---- Working state: File-download socket handlers (src/filedownload/) ----
    QString m_fileDownloadText;            // the latest text given to MP_FileNameDisplay
    int m_fileDownloadTimeOuts = 0;        // time-outs retried in a row
    // (end of section)

protected:
    Window1();
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ControlBuilder;

    void Layout();
    void CreateControls();
    void createDownloadPage(ControlBuilder &b);
    void createSettingsGroups(ControlBuilder &b);
    void createSearchPage(ControlBuilder &b);
    void createFolderListPage(ControlBuilder &b);
    void createChildren();
    // Offers the field's keys to its KeyDown handler first (see eventFilter).
    void watchKeys(QLineEdit *field);

    AnchorLayout *m_layout = nullptr;
    QWidget *m_pages[4] = {};
    bool m_closing = false;
};
