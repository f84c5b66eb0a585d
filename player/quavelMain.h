// The player's main window TunitMain: a borderless 550x330 window whose surface is one scene
// (pages, top bar, pop-ups, settings panel), the tray icon, the release-check timer and every
// handler of the player. One class; its code is split into files by topic:
//   quavelMain.cpp          life: creation, settings applied, closing, tray, hand-over
//   quavelMain_form.cpp     the scene tree and the other components of the form
//   quavelMain_pages.cpp    page switches, the settings flip, the disc slide
//   quavelMain_settings.cpp backgrounds and start with the desktop
//   quavelMain_taskbar.cpp  thumbnail buttons and their commands
//   quavelMain_list.cpp     list rows, loading, hovering, choosing a row
//   quavelMain_songs.cpp    adding, deleting, clearing, the command-line file
//   quavelMain_search.cpp   local search;  quavelMain_feedback.cpp  suggestion, artist link
//   quavelMain_playback.cpp marking, playing, next song, modes, engine events, retry
//   quavelMain_display.cpp  progress, times, spectrum;  quavelMain_volume.cpp  volume, pop-ups
//   quavelMain_online.cpp   online search page and playing a result
// Handlers run on the user-interface thread; what they throw reaches AppException.
#pragma once
#include "platform/scene/TdxBitmapList.h"
#include "platform/scene/TvxLazyImage.h"
#include "platform/scene/TvxResources.h"
#include "platform/system/TaskbarList.h"
#include "store/UnitStore.h"
#include "player/PlayListModel.h"
#include "player/PlayerCodes.h"
#include "audio/AudioEngine.h"
#include "online/SongSearch.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>
#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

class QMenu;
class QAction;
class QSystemTrayIcon;
class QTimer;
class TdxScene;
class TdxVisualObject;
class TdxGUIObjectLayer;
class TvxObject;
class TvxVisualObject;
class TvxLayout;
class TvxRectangle;
class TvxImage;
class TvxDBImage;
class TvxText;
class TvxHudLabel;
class TvxBitmapButton;
class TvxSpeedButton;
class TvxListBox;
class TvxListBoxItem;
class TvxStringListBox;
class TvxHudTextBox;
class TvxHudCheckBox;
class TvxProgressBar;
class TvxTrackBar;
class TvxMessagePopup;
class TvxFloatAnimation;
namespace platform {
class WindowChannel;
}

Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// The song tracked for the "left" play-status report.
struct TTamp {
  int32_t id = 0;
  QString singer;
  QString song;
};

class TunitMain : public QWidget {
  Q_OBJECT
 public:
  // Builds the form (window, scene, components) and runs FormCreate with the process
  // arguments (args[0] is the program).
  explicit TunitMain(const QStringList& args = {}, QWidget* parent = nullptr);
  ~TunitMain() override;

  // --- life (quavelMain.cpp) ---
  void FormCreate(TvxObject* Sender);
  // Runs one step of FormCreate; a failure is logged and handed to AppException.
  bool StartStep(const char* name, const std::function<void()>& step);
  void ApplyConfig();
  void FormActivate(TvxObject* Sender);
  void FormClose(TvxObject* Sender);
  void AppException(TvxObject* Sender, std::exception_ptr E);
  void Timer1Timer(TvxObject* Sender);
  void btnCloseClick(TvxObject* Sender);
  void TrayIcon1DblClick(TvxObject* Sender);
  void N4Click(TvxObject* Sender);
  // A second start's command line, read from the shared block while the sender waits.
  void HandOverReceived(const QString& text);

  // --- pages (quavelMain_pages.cpp) ---
  void ShowDisc();
  void HideDisc();
  void btnReturnClick(TvxObject* Sender);
  void btnSearchClick(TvxObject* Sender);
  void btnSetClick(TvxObject* Sender);
  void btnOKClick(TvxObject* Sender);

  // --- settings page (quavelMain_settings.cpp) ---
  void DBImageClick(int N);  // DBImage1Click .. DBImage8Click
  void checkAutoStartClick(TvxObject* Sender);

  // --- taskbar (quavelMain_taskbar.cpp) ---
  void initTaskbar();
  // The thumbnail command of button number id (the window procedure's THBN_CLICKED).
  void WndProcThumbClick(uint32_t id);

  // --- list rows (quavelMain_list.cpp) ---
  // musicListBox shows FSongs: a row is made for a song when it comes into view and written
  // from its record then and whenever the record changes.
  TvxListBoxItem* MakeSongRow();
  void BindSongRow(TvxListBoxItem* item, int index);
  // Appends a song and its row.
  TPlaySong* AppendSong(TPlaySongPtr song);
  // The row of song i, or every row in view, written again from the records.
  void SongChanged(int32_t i);
  void SongRowsChanged();
  // Appends a song of these texts (pathOrUrl is what it plays) to List, musicListBox.
  void AddSongItem(TvxListBox& List, TSongId id, const QString& title, const QString& singer,
                   const QString& pathOrUrl);
  void LoadSongList(TvxListBox& List);
  void musicListBoxMouseMove(TvxObject* Sender, TShiftState Shift, float X, float Y, float Dx,
                             float Dy);
  void musicListBoxMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                           float Y);

  // --- adding, deleting, clearing (quavelMain_songs.cpp) ---
  void btnAddClick(TvxObject* Sender);
  void GetSongInfo(TTSL* _tsl, TSongId maxID);
  void NDeleteClick(TvxObject* Sender);
  void btnClearlistClick(TvxObject* Sender);
  // FormCreate's last step, and the hand-over: add the named file and play it.
  void OpenCommandLineFile(const QString& text);

  // --- local search (quavelMain_search.cpp) ---
  void btnLocalSearchClick(TvxObject* Sender);
  void hudtextSearchKeyUp(TvxObject* Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift);
  void hudtextSearchMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                            float Y);
  void StringListBoxSearchMouseLeave(TvxObject* Sender);
  void StringListBoxSearchMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift,
                                  float X, float Y);

  // --- feedback and artist link (quavelMain_feedback.cpp) ---
  void btnSuggestClick(TvxObject* Sender);
  void imageArtistClick(TvxObject* Sender);

  // --- playback (quavelMain_playback.cpp) ---
  void MarkPlayingRow(int32_t old, int32_t new_);
  void PlayCurrent();
  void PlayNext();
  void btnNextClick(TvxObject* Sender);
  void btnPlayClick(TvxObject* Sender);
  void btnOrderClick(TvxObject* Sender);
  void btnRandomClick(TvxObject* Sender);
  void btnSingleClick(TvxObject* Sender);
  void AudioEvent(int32_t State);
  void AudioFinish(int32_t State);
  void AudioFail(int32_t State, int32_t ErrCode);
  // A song chosen by the user (play, next, a row, an online pick, a hand-over): a pending
  // retry is dropped.
  void CancelRetry();
  // The retry's hand-over, armed as serial: the next song, unless a choice came since.
  void PlayAgain(uint32_t serial);
  // Held by a pick's handler for its page switch (see FPicking).
  struct PickGuard {
    explicit PickGuard(TunitMain& w) : w(w) { ++w.FPicking; }
    ~PickGuard() { --w.FPicking; }
    PickGuard(const PickGuard&) = delete;
    PickGuard& operator=(const PickGuard&) = delete;
    TunitMain& w;
  };

  // --- display (quavelMain_display.cpp) ---
  void AudioProcess(int32_t State, float MaxPos, float CurPos, const TFFTData& NFFT,
                    const TWaveData& NWave);
  void DrawSpectrum(const TFFTData& NFFT);
  // The current row's spectrum is on screen: the window shown, the row in the list's view.
  bool SpectrumInView() const;
  // The engine's tick shares the wakes of the scene's clock while that runs.
  void TickEngineWithFrames();
  void musicProgressMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                            float Y);

  // --- volume and pop-ups (quavelMain_volume.cpp) ---
  void soundTrackBarChange(TvxObject* Sender);
  void btnSoundClick(TvxObject* Sender);
  void btnSoundFloatAnimationFinish(TvxObject* Sender);
  void FloatAnimation1Finish(TvxObject* Sender);
  void TbFloatAnimationFinish(TvxObject* Sender);

  // --- online page (quavelMain_online.cpp) ---
  // Starts one request for result page page (decimal text) on a worker and returns; the
  // rows of its answer are added on this thread when it comes, unless a later request was
  // started meanwhile. A failed request ends there with its failure, which reaches
  // AppException.
  void SearchOnline(const QString& page);
  // An answer read from the service: the next button's state and the rows.
  void ShowOnlineAnswer(const std::optional<TSearchAnswer>& answer);
  // Whether the list waits for the answer of the last request.
  bool OnlineSearchPending() const { return olPending; }
  void AddOnlineItem(const QString& name, const QString& singer, const QString& mp3,
                     const QString& album, const QString& duration);
  void btnOLClick(TvxObject* Sender);
  void btnOLnextClick(TvxObject* Sender);
  void btnOLperClick(TvxObject* Sender);
  void textSearchKeyUp(TvxObject* Sender, uint16_t& Key, QChar& KeyChar, TShiftState Shift);
  void textSearchMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                         float Y);
  void OLListBoxMouseMove(TvxObject* Sender, TShiftState Shift, float X, float Y, float Dx,
                          float Dy);
  void OLListBoxMouseUp(TvxObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                        float Y);

  // --- helpers shared by the topic files ---
  // The row at index i of musicListBox while it is in view, or nullptr.
  TvxListBoxItem* Row(int32_t i) const;
  // Song i of the play list, or nullptr; and how many there are.
  TPlaySong* Song(int32_t i) const { return FSongs.At(i); }
  int32_t RowCount() const { return FSongs.Count(); }
  // The played mark cleared to transparent.
  QImage ClearedMark() const;
  // Starts a "click" statistics message for a control.
  static void ClickStat(const QString& name);
  // How long the window's store calls wait for a store another program keeps locked.
  static constexpr int kWindowStoreWaitMs = 250;
  // GetMaxSongId, or, while another program keeps the store locked or a clear is emptying
  // it, the highest id among the rows, so that new rows can still be numbered; their batch
  // stores them later.
  TSongId HighestSongId();
  // Whether the taskbar features are on ("Windows 7"), as the version name read when the
  // window was made says (the name cannot change while the program runs).
  bool TaskbarOn() const { return FTaskbarOn; }
  // The main window's handle as the taskbar calls name it.
  uintptr_t Handle() const;
  // Whether the desktop hosts tray icons (else hiding minimises).
  bool TrayAvailable() const;
  // The engine volume of the stored con_volv, taken into 0..1 (a stored value outside 0..100
  // must not amplify).
  static float StoredVolume();

  // Picture of the form's art by resource name (":/art/<name>.svg") at a size in pixels.
  static QImage ArtImage(const QString& name, const QSize& size);
  // A picture of the bitmap list.
  QImage Picture(TPicture p) const { return bmplist1.Bitmap(static_cast<int>(p)); }

  // --- for tests: the window as a user reaches it ---
  TdxScene* Scene() const { return mainBs; }
  // The form's object of this name (its binding name), or nullptr.
  TvxObject* FormPart(const QString& name) const;
  // The open dialog's filter, "text|patterns"; the dialog itself can be replaced by one that
  // returns chosen files.
  const QString& OpenDialogFilter() const { return dlgOpen1Filter; }
  void SetOpenDialog(std::function<QStringList()> dialog) { dlgOpen1Execute = std::move(dialog); }
  // Where "sound on.png" is looked for, ending in '/'.
  void SetSoundOnFolder(const QString& folder) { soundOnFolder = folder; }
  PlayButtonState PlayButton() const { return PSTATUS; }
  const TdxBitmapList& BitmapList() const { return bmplist1; }
  bool RetryPending() const { return playAgainPending; }
  int32_t OnlinePage() const { return olPage; }
  void SetOnlinePage(int32_t page) { olPage = page; }
  bool OnlineHasMore() const { return olHasMore; }
  // Answers of the online service that came back, those dropped included.
  uint64_t OnlineAnswers() const { return olAnswered; }
  platform::ITaskbarList4* TaskbarList() const { return FTaskBarList.get(); }
  QSystemTrayIcon* TrayIcon() const { return TrayIcon1; }
  // No batch of added songs is still waiting to be stored.
  bool BatchesIdle() const;
  // Records of added songs not handed to a batch yet.
  bool RecordsWaiting() const { return !infoList.empty(); }
  // The spectrum's bar and peak heights after the last frame.
  const std::array<int32_t, 5>& SpectrumBars() const { return specBars; }
  const std::array<int32_t, 5>& SpectrumPeaks() const { return specPeaks; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // --- the form: scene ---
  TdxScene* mainBs = nullptr;
  TdxVisualObject* Root1 = nullptr;
  TdxGUIObjectLayer* GuiMain = nullptr;
  TvxLayout* Root2 = nullptr;
  TvxRectangle* RectangleRoot = nullptr;
  TvxRectangle* RectangleSet = nullptr;
  // list page
  TvxRectangle* RectangleList = nullptr;
  TvxListBox* musicListBox = nullptr;
  TvxImage* imgTip = nullptr;
  // now-playing page
  TvxRectangle* RectanglePlay = nullptr;
  TvxText* vxtxtSinger = nullptr;
  TvxText* vxtxtSongName = nullptr;
  TvxBitmapButton* btnPlay = nullptr;
  TvxBitmapButton* btnNext = nullptr;
  TvxText* vxtxtTotalTime = nullptr;
  TvxText* vxtxtCurTime = nullptr;
  TvxProgressBar* musicProgress = nullptr;
  TvxRectangle* bRectangleSound = nullptr;
  TvxTrackBar* soundTrackBar = nullptr;
  TvxBitmapButton* btnSound = nullptr;
  TvxFloatAnimation* btnSoundFloatAnimation = nullptr;
  TvxFloatAnimation* TbFloatAnimation = nullptr;
  TvxRectangle* RectangleCircle = nullptr;
  TvxBitmapButton* btnOrder = nullptr;
  TvxBitmapButton* btnRandom = nullptr;
  TvxBitmapButton* btnSingle = nullptr;
  TvxBitmapButton* btnCircle = nullptr;
  TvxFloatAnimation* FloatAnimation1 = nullptr;
  TvxImage* imageDisc = nullptr;
  TvxFloatAnimation* FloatAnimation2 = nullptr;
  TvxImage* imageArtist = nullptr;
  // online page
  TvxRectangle* RectangleOL = nullptr;
  TvxBitmapButton* btnOLper = nullptr;
  TvxBitmapButton* btnOLnext = nullptr;
  TvxListBox* OLListBox = nullptr;
  // top bar
  TvxRectangle* RectangleTop = nullptr;
  TvxLayout* LayoutTopcenterList = nullptr;
  TvxBitmapButton* btnClearlist = nullptr;
  TvxBitmapButton* btnSearch = nullptr;
  TvxLayout* LayoutTopcenterSearch = nullptr;
  TvxBitmapButton* btnOL = nullptr;
  TvxHudTextBox* textSearch = nullptr;
  TvxLayout* LayoutTopleft = nullptr;
  TvxBitmapButton* btnReturn = nullptr;
  TvxLayout* LayoutTopright = nullptr;
  TvxBitmapButton* btnAdd = nullptr;
  TvxBitmapButton* btnClose = nullptr;
  TvxBitmapButton* btnSet = nullptr;
  TvxBitmapButton* btnLocalSearch = nullptr;
  TvxBitmapButton* btnSuggest = nullptr;
  TvxHudTextBox* hudtextSearch = nullptr;
  TvxRectangle* RectangleSearch = nullptr;
  TvxStringListBox* StringListBoxSearch = nullptr;
  // pop-ups
  TvxMessagePopup* MsgPop = nullptr;
  TvxHudLabel* labelDel = nullptr;
  TvxSpeedButton* msgBtnOk = nullptr;
  TvxSpeedButton* msgBtnNo = nullptr;
  TvxImage* Image1 = nullptr;
  TvxMessagePopup* suggestPop = nullptr;
  TvxBitmapButton* btnSOK = nullptr;
  TvxHudTextBox* HudTextBoxSuggest = nullptr;
  TvxBitmapButton* btnSCancer = nullptr;
  TvxHudTextBox* HudTextBoxMail = nullptr;
  TvxHudLabel* vxhdlblHudLabel2 = nullptr;
  // settings page
  TvxHudCheckBox* checkAutoStart = nullptr;
  std::array<TvxDBImage*, 8> DBImage{};  // DBImage1 .. DBImage8
  TvxHudLabel* HudLabel1 = nullptr;
  TvxBitmapButton* btnOK = nullptr;

  // --- the form: other components ---
  QTimer* Timer1 = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;
  QMenu* pm1 = nullptr;
  QAction* N4 = nullptr;
  QString dlgOpen1Filter;  // the open dialog's filter, "text|patterns"
  // The open dialog; returns the chosen existing files (a test may replace it).
  std::function<QStringList()> dlgOpen1Execute;
  TdxBitmapList bmplist1;
  TvxResources Resources1;

  // --- state ---
  QStringList FArgs;
  std::unique_ptr<platform::ITaskbarList4> FTaskBarList;  // "Windows 7" only
  QIcon circleIcon, startIcon, stopIcon, nextIcon;
  PlayButtonState PSTATUS = PlayButtonState::Unset;
  bool IFLAG = false;
  std::array<platform::THUMBBUTTON, 3> Fbtns{};
  std::unique_ptr<TTamp> _ptam;
  bool playAgainPending = false;
  uint32_t playAgainSerial = 0;  // the arming of the pending retry; a cancel moves it on
  // While a pick's page switch runs the end of the old song starts nothing.
  int32_t FPicking = 0;
  // The title and singer of the song asked of the engine last; reported "1" when it plays.
  std::optional<std::pair<QString, QString>> FStartReport;
  TSongList infoList;
  std::array<int32_t, 5> specPeaks{};
  std::array<int32_t, 5> specBars{};
  int32_t olPage = 0;
  bool olHasMore = false;
  std::mt19937 Random;  // seeded once per window

  // --- state of the play list (list rows, adding, deleting, search) ---
  TPlayListModel FSongs;
  // Hands the records of infoList to a new batch-insert thread (TInfoToData, which stores
  // them in order) and empties infoList. songs[i] is the song made from infoList[i]; nullptr,
  // or no entry, when that record got none. Call it on the user-interface thread once the
  // songs are listed. When the thread has stored a record, the song made from it gets, on
  // this thread, the id the store keeps it under (matched by the record, not by its place in
  // the list; a record the store gives no usable id for keeps the id it was numbered with).
  // A song deleted, or a list cleared, before its record is stored takes the record with it.
  void StoreBatch(const std::vector<TPlaySong*>& songs);
  // The index of the first song whose caption is text, or -1 (the duplicate test).
  int32_t FindCaption(const QString& text);
  // Removes song i and its row; the store is not touched.
  void RemoveRow(int32_t i);
  // Songs GetSongInfo made from records of infoList that are not handed over yet.
  std::map<const TTSL*, TPlaySong*> FRowOfRecord;
  std::shared_ptr<class TBatchLedger> FLedger;
  // A batch thread has ended: its songs take their stored ids.
  void BatchStored(const std::vector<uint64_t>& tickets);
  // Removes the store record of a song that is about to go, unless it was never stored or
  // another song still shows it. Runs with FLedger's lock held.
  void DeleteRowRecord(TPlaySong* song);
  // The song whose delete button hovering showed last.
  std::weak_ptr<TPlaySong> FDeleteShown;
  // Whether song s has a record in the store, and its id there.
  bool StoredAs(const TPlaySong& s, TSongId& id);
  // A clear whose emptying of the song table has not ended: the songs it took from the
  // list (they come back if the table keeps them), the current index and FStoreHasUnlisted
  // of then, and the tickets of its songs whose batch reported meanwhile.
  struct TClearHeld {
    uint64_t mark = 0;  // the ledger's mark of the clear
    std::vector<TPlaySongPtr> songs;
    int32_t psi = 0;
    bool unlisted = false;
    std::vector<uint64_t> reported;
  };
  std::vector<TClearHeld> FClearsHeld;  // oldest first
  // The clear of mark has ended, failed when failure is set.
  void ClearEnded(uint64_t mark, std::exception_ptr failure);
  // Puts the songs of a failed clear back before the songs listed since.
  void RestoreCleared(TClearHeld held);
  // A batch of this run stored a record no song shows (a caption already listed): the
  // store holds what the list does not, until it is cleared.
  bool FStoreHasUnlisted = false;
  // Shows the titles of the stored songs whose title, album or singer is like
  // '%keyword%', in the order of their ids, each record once.
  void ShowLocalHits(const QString& keyword);

  // --- state of playback, display and volume ---
  // The bar and peak heights of the spectrum frame last drawn, and its row.
  std::array<int32_t, 5> specShownBars{}, specShownPeaks{};
  int32_t specShownRow = -1;
  QImage specShownFrame;
  // Where "sound on.png" is looked for, ending in '/'; empty: the program's folder.
  QString soundOnFolder;

  // --- state of the online page ---
  uint64_t olRequest = 0;  // the last request started; only its answer is shown
  bool olPending = false;  // its answer has not come yet
  uint64_t olAnswered = 0;  // answers that came back, those dropped included

  // quavelMain_playback.cpp: a song start (the disc spins, the engine opens the song; the
  // report "1" goes out once it plays), the window's repaint of what changed, a mode chosen.
  void StartRow(const QString& title, const QString& singer, const QString& path);
  void RepaintNow();
  void SetMode(PlayMode mode, const QString& hint, TPicture picture);
  void CreateForm();         // quavelMain_form.cpp
  void BindFormEvents();     // quavelMain_form.cpp
  // quavelMain_form.cpp: the art. The bitmap list, the window's icon and the first
  // background are drawn on a worker from the start (DrawFirstArt); the pictures of the
  // other pages when first needed, or on a worker after the first paint (DrawArtAhead).
  static TvxLazyImage Art(const QString& name, const QSize& size);
  TvxLazyImage LaterArt(const QString& name, const QSize& size);
  void LoadBitmapList(std::vector<TvxLazyImage>& first);
  void DrawFirstArt();
  void DrawArtAhead();
  std::vector<TvxLazyImage> FIconArt;  // the window's icon, 16 to 256 pixels
  TvxLazyImage FFirstBackground;
  std::vector<TvxLazyImage> FArtLater;
  std::unique_ptr<TvxDrawAhead> FArtFirst, FArtAhead;
  void CreateComponents();   // quavelMain.cpp: timer, tray icon, its menu
  void CentreOnScreen();
  // FormClose's last step: the "close" statistic on a worker, the event loop running until
  // it has ended or failed (its client's time limit, plus a guard).
  void WaitForCloseStat();
  static constexpr int kCloseStatGuardMs = 2000;
  static bool IsBusyFailure(const std::exception_ptr& e);
  bool FClosing = false, FClosed = false, FCentred = false;
  bool FTaskbarOn = false;
  // The settings row was read; only then is it written back at close.
  bool FConfigLoaded = false;
  std::unique_ptr<platform::WindowChannel> FHandOver;
  // Hand-overs in arrival order; opened once FormCreate has run.
  QStringList FHandOvers;
  bool FFormCreated = false;
  void OpenHandOvers();
};

// The application-wide main window, set while it exists.
extern TunitMain* unitMain;
