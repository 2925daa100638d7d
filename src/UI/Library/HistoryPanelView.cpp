#include "UI/Library/HistoryPanelView.h"

#include "Application/AppModel.h"
#include "UI/CorvaloGlassBackdrop.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Library/EmptyHistoryView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryGlassPane.h"
#include "UI/Library/LibraryHeader.h"
#include "UI/Library/LibraryHintRow.h"
#include "UI/Library/LibraryImageCache.h"
#include "UI/Library/LibraryKeyEventFilter.h"
#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryRowContent.h"
#include "UI/Library/LibraryRowDelegate.h"
#include "UI/Library/OnboardingRecopyBanner.h"
#include "UI/Library/RelativeDateText.h"
#include "UI/Palette/LibraryInstructionComposerView.h"
#include "UI/ScrollingContent.h"

#include <QApplication>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

// The list pane keeps its ideal width while the detail pane takes what is left.
class ListPane : public LibraryGlassPane {
public:
    using LibraryGlassPane::LibraryGlassPane;
    QSize sizeHint() const override {
        return QSize(HistoryPanelView::listIdealWidth, LibraryGlassPane::sizeHint().height());
    }
};

constexpr int listInset = 6;

} // namespace

HistoryPanelView::HistoryPanelView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_images(new LibraryImageCache(LibraryImageCache::defaultBudgetBytes, this)),
      m_controller(new LibraryPanelController(model, this)),
      m_keyFilter(new LibraryKeyEventFilter(
          [this] {
              LibraryKeyContext context = m_controller->keyContext();
              context.instructionComposerFocused = instructionComposerHasFocus();
              return context;
          },
          this)),
      m_backdrop(new CorvaloGlassBackdrop(this)), m_header(new LibraryHeader(this)),
      m_banner(new OnboardingRecopyBanner(this)), m_content(new QWidget(this)), m_listView(nullptr),
      m_listModel(nullptr), m_listEmpty(nullptr), m_detail(nullptr), m_dateRefresh(new QTimer(this)) {
    m_backdrop->lower();
    m_banner->hide();

    auto* panes = new QHBoxLayout(m_content);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(spacing);
    panes->addWidget(makeListPane());
    panes->addWidget(makeDetailPane(), 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, 0, margin, margin);
    column->setSpacing(spacing);
    auto* headerBox = new QVBoxLayout();
    headerBox->setContentsMargins(0, headerTopPadding, 0, 0);
    // On a screen too narrow for the panel the header scrolls sideways, its buttons and
    // hints within reach.
    headerBox->addWidget(new HorizontalScrollStrip(m_header, this));
    column->addLayout(headerBox);
    column->addWidget(m_banner);
    column->addWidget(m_content, 1);

    // The search field keeps the focus; the key table sees every press before it does.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(searchField()->lineEdit());
    searchField()->lineEdit()->installEventFilter(m_keyFilter);
    // The item's text can take the focus for selecting with the keyboard; the panel's
    // keys still come first.
    for (QWidget* text : m_detail->focusableTextWidgets()) {
        text->installEventFilter(m_keyFilter);
    }
    installEventFilter(m_keyFilter);

    m_dateRefresh->setInterval(RelativeDateText::refreshIntervalMilliseconds);
    connect(m_dateRefresh, &QTimer::timeout, m_listView->viewport(), qOverload<>(&QWidget::update));

    connectController();
    connectModel();
    m_header->setHotKeys(m_model.settingsStore().settings().shortcuts);
}

HistoryPanelView::~HistoryPanelView() {
    // The list and its rows go first: they read the list state and the image cache.
    delete m_content;
}

QWidget* HistoryPanelView::makeListPane() {
    auto* pane = new ListPane(m_content);
    pane->setMinimumWidth(listMinimumWidth);
    pane->setMaximumWidth(listMaximumWidth);
    m_listView = new LibraryListView(pane);
    m_listModel = new LibraryListModel(m_controller->listState(), m_model.clipboardStore(),
                                       m_model.screenshotStore(), this);
    m_listView->setItemDelegate(new LibraryRowDelegate(*m_images, m_listView));
    m_listView->setLibraryModel(m_listModel);
    m_listEmpty = new EmptyHistoryView(pane);
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(listInset, listInset, listInset, listInset);
    grid->addWidget(m_listView, 0, 0);
    grid->addWidget(m_listEmpty, 0, 0);
    return pane;
}

QWidget* HistoryPanelView::makeDetailPane() {
    auto* pane = new LibraryGlassPane(m_content);
    pane->setMinimumWidth(detailMinimumWidth);
    pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_detail = new LibraryDetailFrame(m_model, pane);
    auto* box = new QVBoxLayout(pane);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_detail);
    return pane;
}

CorvaloGlassSearchField* HistoryPanelView::searchField() const {
    return m_header->searchField();
}

void HistoryPanelView::focusSearch() {
    searchField()->focusField();
}

bool HistoryPanelView::instructionComposerHasFocus() const {
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        if (qobject_cast<const LibraryInstructionComposerView*>(widget) != nullptr) {
            return true;
        }
    }
    return false;
}

void HistoryPanelView::connectController() {
    LibraryPanelController* controller = m_controller;
    LibraryListState& list = controller->listState();

    connect(searchField(), &CorvaloGlassSearchField::textChanged, controller,
            &LibraryPanelController::setQuery);
    connect(searchField(), &CorvaloGlassSearchField::submitted, controller,
            &LibraryPanelController::submitSearch);
    connect(m_keyFilter, &LibraryKeyEventFilter::commandTriggered, controller,
            &LibraryPanelController::perform);
    connect(controller, &LibraryPanelController::queryCleared, this,
            [this] { searchField()->setText(QString()); });
    connect(controller, &LibraryPanelController::searchFocusRequested, this, &HistoryPanelView::focusSearch);
    connect(controller, &LibraryPanelController::scopeChanged, m_header, &LibraryHeader::setScope);
    connect(controller, &LibraryPanelController::keptSelectionScrollRequested, this,
            [this](const QUuid& id) { m_listView->scrollToRow(id, QAbstractItemView::EnsureVisible); });
    connect(controller, &LibraryPanelController::scrollToTopRequested, this,
            [this](const QUuid& id) { m_listView->scrollToRow(id, QAbstractItemView::PositionAtTop); });
    connect(controller, &LibraryPanelController::overlayOpenChanged, this,
            [this](LibraryPanelOverlay overlay, bool open) {
                // Nothing in the panel responds while the image annotation window is open.
                if (overlay == LibraryPanelOverlay::imageEditor) {
                    m_header->setEnabled(!open);
                    m_content->setEnabled(!open);
                }
            });

    connect(controller, &LibraryPanelController::itemChosen, this, &HistoryPanelView::itemChosen);
    connect(controller, &LibraryPanelController::commandRequested, this, &HistoryPanelView::commandRequested);
    connect(controller, &LibraryPanelController::dismissRequested, this, &HistoryPanelView::dismissRequested);

    connect(m_header, &LibraryHeader::snippetsChipClicked, controller, &LibraryPanelController::clearScope);
    connect(m_header, &LibraryHeader::commandsClicked, controller,
            &LibraryPanelController::toggleCommandsPalette);
    connect(m_header, &LibraryHeader::newSnippetClicked, controller,
            [controller] { controller->perform(LibraryPanelCommand{LibraryPanelAction::beginNewSnippet}); });
    connect(m_header, &LibraryHeader::screenshotClicked, controller, [controller] {
        controller->perform(LibraryPanelCommand{LibraryPanelAction::captureScreenshot});
    });
    connect(m_header, &LibraryHeader::settingsClicked, controller,
            [controller] { controller->perform(LibraryPanelCommand{LibraryPanelAction::openSettings}); });

    connect(&list, &LibraryListState::filteredItemsChanged, this, &HistoryPanelView::listInstalled);
    connect(&list, &LibraryListState::selectedIDChanged, this, &HistoryPanelView::selectionChanged);
    connect(m_listView, &LibraryListView::rowClicked, controller, &LibraryPanelController::rowClicked);
    connect(m_listView, &LibraryListView::contextActionChosen, controller,
            &LibraryPanelController::contextActionChosen);
    connect(m_listView, &LibraryListView::userScrolled, controller, &LibraryPanelController::userScrolled);
    connect(m_listView, &LibraryListView::lastRowShown, controller, &LibraryPanelController::rowShown);
    connect(m_images, &LibraryImageCache::imageLoaded, m_listView->viewport(), qOverload<>(&QWidget::update));

    // The detail views' value shortcuts are off while the palette is open.
    connect(controller, &LibraryPanelController::paletteOpenChanged, this, &HistoryPanelView::updateDetail);
}

void HistoryPanelView::connectModel() {
    connect(&m_model, &AppModel::historySelectionModeChanged, this, &HistoryPanelView::updateDetail);
    connect(&m_model.settingsStore(), &SettingsStore::settingsChanged, m_header,
            [this](const AppSettings& settings) { m_header->setHotKeys(settings.shortcuts); });
    connect(&m_model, &AppModel::showsOnboardingLibraryGuidanceChanged, this,
            &HistoryPanelView::updateBanner);
    connect(&m_model, &AppModel::onboardingSessionChanged, this, [this](OnboardingSession* session) {
        if (session != nullptr) {
            connect(session, &OnboardingSession::stepChanged, this, &HistoryPanelView::updateBanner,
                    Qt::UniqueConnection);
        }
        updateBanner();
    });
    if (OnboardingSession* session = m_model.onboardingSession()) {
        connect(session, &OnboardingSession::stepChanged, this, &HistoryPanelView::updateBanner,
                Qt::UniqueConnection);
    }
}

void HistoryPanelView::listInstalled() {
    const LibraryListState& list = m_controller->listState();
    m_header->hintRow()->setResultCount(list.filteredItems().size());
    m_listEmpty->setVisible(list.filteredItems().isEmpty());
    updateDetail();
}

void HistoryPanelView::selectionChanged(const std::optional<QUuid>& id) {
    if (id) {
        m_listView->scrollToRow(*id, QAbstractItemView::EnsureVisible);
    }
    updateDetail();
}

void HistoryPanelView::updateDetail() {
    const std::optional<LibraryItem> item = m_controller->selectedItem();
    m_detail->setItem(item, m_controller->listState().query().semanticCategoryIDs(),
                      !m_controller->isPaletteOpen());
}

void HistoryPanelView::updateBanner() {
    m_banner->setVisible(m_controller->showsOnboardingRecopyGuidance());
}

void HistoryPanelView::prepareForFirstPresentation() {
    if (m_appeared) {
        return;
    }
    m_controller->prepareLists();
    QWidget* panel = window();
    panel->ensurePolished();
    if (panel->layout() != nullptr) {
        panel->layout()->activate();
    }
    if (layout() != nullptr) {
        layout()->activate();
    }
    // Drawing once loads the styles, fonts and row layouts the first frame needs.
    panel->grab();
    m_controller->setListsFollowStores(false);
}

void HistoryPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        m_controller->appeared();
    }
    m_controller->setListsFollowStores(true);
    updateBanner();
    m_listView->viewport()->update();
    m_dateRefresh->start();
}

void HistoryPanelView::hideEvent(QHideEvent* event) {
    m_dateRefresh->stop();
    m_controller->setListsFollowStores(false);
    QWidget::hideEvent(event);
}

int HistoryPanelView::listLeastWidth(int viewWidth) {
    // The detail pane keeps its least width; the list gives up what the panel lacks.
    return std::clamp(viewWidth - 2 * margin - spacing - detailMinimumWidth, 0, listMinimumWidth);
}

void HistoryPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    // Narrower than both panes' least widths only on a small screen.
    m_listView->parentWidget()->setMinimumWidth(listLeastWidth(width()));
}

} // namespace corvalo
