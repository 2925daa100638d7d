#include "UI/ImageEditor/ImageAnnotationToolbar.h"

#include "UI/ImageEditor/AnnotationNumberField.h"
#include "UI/ImageEditor/AnnotationToolIcons.h"
#include "UI/ImageEditor/ImageAnnotationColorWell.h"
#include "UI/ImageEditor/ImageAnnotationFieldBindings.h"
#include "UI/L10n.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>

namespace corvalo {

namespace {

struct KindButton {
    ImageAnnotationKind kind;
    const char* symbol;
    const char* key;
    const char* titleKey;
    const char* title;
};

// Line comes last, after the arrows.
constexpr KindButton kindButtons[] = {
    {ImageAnnotationKind::text, "textformat", "1", "image_editor.text", "Text"},
    {ImageAnnotationKind::ellipse, "circle", "2", "image_editor.ellipse", "Ellipse"},
    {ImageAnnotationKind::rectangle, "square", "3", "image_editor.rectangle", "Rectangle"},
    {ImageAnnotationKind::pen, "pencil.tip", "4", "image_editor.pen", "Pen"},
    {ImageAnnotationKind::arrow, "arrow.right", "5", "image_editor.arrow", "Arrow"},
    {ImageAnnotationKind::doubleArrow, "arrow.left.and.right", "6", "image_editor.double_arrow",
     "Double Arrow"},
    {ImageAnnotationKind::line, "line.diagonal", "7", "image_editor.line", "Line"},
};

QString kindTitle(const KindButton& button) {
    // Keys spelled out so the key scan of the tests finds them.
    switch (button.kind) {
    case ImageAnnotationKind::text:
        return L10n::string(QStringLiteral("image_editor.text"), QStringLiteral("Text"));
    case ImageAnnotationKind::ellipse:
        return L10n::string(QStringLiteral("image_editor.ellipse"), QStringLiteral("Ellipse"));
    case ImageAnnotationKind::rectangle:
        return L10n::string(QStringLiteral("image_editor.rectangle"), QStringLiteral("Rectangle"));
    case ImageAnnotationKind::pen:
        return L10n::string(QStringLiteral("image_editor.pen"), QStringLiteral("Pen"));
    case ImageAnnotationKind::arrow:
        return L10n::string(QStringLiteral("image_editor.arrow"), QStringLiteral("Arrow"));
    case ImageAnnotationKind::doubleArrow:
        return L10n::string(QStringLiteral("image_editor.double_arrow"), QStringLiteral("Double Arrow"));
    case ImageAnnotationKind::line:
        return L10n::string(QStringLiteral("image_editor.line"), QStringLiteral("Line"));
    }
    return {};
}

} // namespace

ImageAnnotationToolbar::ImageAnnotationToolbar(ImageAnnotationEditorModel& editor,
                                               std::function<bool(bool)> undoInField, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_undoInField(std::move(undoInField)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);

    const QString selectTitle = L10n::string(QStringLiteral("image_editor.select"), QStringLiteral("Select"));
    QToolButton* select =
        addCommand(QStringLiteral("select"), QStringLiteral("cursorarrow"),
                   selectTitle + QStringLiteral(" ⌃0"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] {
                       m_editor.setTool(std::nullopt);
                       m_editor.setFocusedField(std::nullopt);
                       m_editor.requestCanvasFocus();
                   });
    m_actions.value(QStringLiteral("select"))->setText(selectTitle);
    select->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    select->setAccessibleName(selectTitle);
    row->addWidget(select);

    for (const KindButton& kind : kindButtons) {
        const QString title = kindTitle(kind);
        const QString key = QString::fromLatin1(kind.key);
        QToolButton* button =
            addCommand(QString::fromLatin1(kind.symbol), QString::fromLatin1(kind.symbol),
                       title + QStringLiteral(" ⌃") + key, {QKeySequence(QStringLiteral("Ctrl+") + key)},
                       [this, kindValue = kind.kind] { chooseKind(kindValue); });
        button->setAccessibleName(title);
        row->addWidget(button);
    }
    const QString addTitle = L10n::string(QStringLiteral("image_editor.add"), QStringLiteral("Add"));
    row->addWidget(
        addCommand(QStringLiteral("add"), QStringLiteral("plus"), addTitle + QStringLiteral(" ⌃↩"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                   [this] { m_editor.add(); }));

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(20);
    row->addWidget(divider);

    m_styleGroup = new QWidget;
    auto* style = new QHBoxLayout(m_styleGroup);
    style->setContentsMargins(0, 0, 0, 0);
    style->setSpacing(8);
    row->addWidget(m_styleGroup);
    // The colour command: no button of its own, only its key (Super+Shift+C).
    m_colorCommand =
        new QAction(L10n::string(QStringLiteral("image_editor.color"), QStringLiteral("Color")), this);
    m_colorCommand->setShortcut(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_C));
    m_colorCommand->setShortcutContext(Qt::WindowShortcut);
    connect(m_colorCommand, &QAction::triggered, this, [this] { m_editor.requestColorPanel(); });
    addAction(m_colorCommand);

    const QString filledTitle = L10n::string(QStringLiteral("image_editor.filled"), QStringLiteral("Filled"));
    m_filled = addCommand(QStringLiteral("filled"), QStringLiteral("square"),
                          filledTitle + QStringLiteral(" ⌃F"), {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
                              AnnotationFilledBinding filled(m_editor);
                              filled.setValue(!filled.value());
                          });
    m_filled->setCheckable(true);
    m_filled->setAccessibleName(filledTitle);
    style->addWidget(m_filled);
    m_lineWidth = new AnnotationNumberField(m_editor);
    m_lineWidth->setFixedWidth(170);
    style->addWidget(m_lineWidth);

    row->addStretch(1);
    const QString undoTitle = L10n::string(QStringLiteral("image_editor.undo"), QStringLiteral("Undo"));
    const QString redoTitle = L10n::string(QStringLiteral("image_editor.redo"), QStringLiteral("Redo"));
    // ⌘Z is Super+Z; Ctrl+Z answers too, as nothing else of the editor takes it.
    row->addWidget(addCommand(
        QStringLiteral("undo"), QStringLiteral("arrow.uturn.backward"), undoTitle + QStringLiteral(" ⌃Z"),
        {QKeySequence(Qt::META | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] {
            if (!m_undoInField(false)) {
                m_editor.undo();
            }
        }));
    row->addWidget(addCommand(
        QStringLiteral("redo"), QStringLiteral("arrow.uturn.forward"), redoTitle + QStringLiteral(" ⌃⇧Z"),
        {QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        [this] {
            if (!m_undoInField(true)) {
                m_editor.redo();
            }
        }));
    button(QStringLiteral("undo"))->setAccessibleName(undoTitle);
    button(QStringLiteral("redo"))->setAccessibleName(redoTitle);
    button(QStringLiteral("add"))->setAccessibleName(addTitle);
    setFixedHeight(48);
    refresh();
}

QToolButton* ImageAnnotationToolbar::addCommand(const QString& name, const QString& symbol,
                                                const QString& tooltip, const QList<QKeySequence>& keys,
                                                std::function<void()> run) {
    auto* action = new QAction(this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(tooltip);
    action->setIcon(annotationToolIcon(symbol, palette().color(QPalette::WindowText)));
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    addAction(action);
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setDefaultAction(action);
    button->setToolTip(tooltip);
    button->setFocusPolicy(Qt::TabFocus);
    m_buttons.insert(name, button);
    m_actions.insert(name, action);
    return button;
}

void ImageAnnotationToolbar::chooseKind(ImageAnnotationKind kind) {
    if (kind == ImageAnnotationKind::pen) {
        m_editor.setTool(m_editor.tool() == ImageAnnotationKind::pen
                             ? std::nullopt
                             : std::optional(ImageAnnotationKind::pen));
        m_editor.setSelectedID(std::nullopt);
        m_editor.setFocusedField(std::nullopt);
        m_editor.requestCanvasFocus();
        return;
    }
    m_editor.setTool(kind);
    m_editor.add();
}

void ImageAnnotationToolbar::rebuildWellIfNeeded() {
    const bool penMode = m_editor.tool() == ImageAnnotationKind::pen;
    const auto& selected = m_editor.document().selectedID;
    const QString identity = QString::fromLatin1(penMode ? "true" : "false") + QLatin1Char('-') +
                             (selected ? selected->toString(QUuid::WithoutBraces) : QStringLiteral("new"));
    if (m_well && identity == m_wellIdentity) {
        return;
    }
    delete m_well;
    m_well = new ImageAnnotationColorWell(m_editor.colorOpenRequest());
    m_wellIdentity = identity;
    static_cast<QHBoxLayout*>(m_styleGroup->layout())->insertWidget(0, m_well);
    connect(m_well, &ImageAnnotationColorWell::colorPicked, this, [this](const ImageAnnotationColor& color) {
        // The binding of the moment the well was last shown: stale picks are dropped.
        if (const auto binding = m_colorBinding) { // a refresh during the write replaces it
            binding->setValue(color);
        }
    });
}

void ImageAnnotationToolbar::refresh() {
    const bool editable = m_editor.editable();
    const bool penMode = m_editor.tool() == ImageAnnotationKind::pen;
    const bool full = m_editor.atAnnotationLimit();
    const ImageAnnotation* selected = m_editor.selected();
    setEnabled(editable);

    for (const KindButton& kind : kindButtons) {
        QAction* action = m_actions.value(QString::fromLatin1(kind.symbol));
        action->setEnabled(editable && (kind.kind == ImageAnnotationKind::pen || !full));
        const bool active = kind.kind == ImageAnnotationKind::pen && penMode;
        // The active colours: the icon fades by itself while disabled.
        action->setIcon(annotationToolIcon(
            QString::fromLatin1(kind.symbol),
            palette().color(QPalette::Active, active ? QPalette::Highlight : QPalette::WindowText)));
    }
    QToolButton* select = button(QStringLiteral("select"));
    // Marked as the current tool only while it can be used.
    select->setStyleSheet(penMode || !editable
                              ? QString()
                              : QStringLiteral("QToolButton { border-radius: 11px; padding: 3px 8px;"
                                               " color: palette(highlight);"
                                               " background: rgba(48, 140, 198, 38); }"));
    m_actions.value(QStringLiteral("select"))->setEnabled(editable);
    m_actions.value(QStringLiteral("add"))->setEnabled(editable && !full && !penMode);
    const bool fieldFocused = m_editor.focusedField().has_value();
    m_actions.value(QStringLiteral("undo"))
        ->setEnabled(editable && (!m_editor.document().undoStates.isEmpty() || fieldFocused));
    m_actions.value(QStringLiteral("redo"))
        ->setEnabled(editable && (!m_editor.document().redoStates.isEmpty() || fieldFocused));

    const bool styleShown = selected || penMode;
    m_styleGroup->setVisible(styleShown);
    m_colorCommand->setEnabled(styleShown && editable);
    if (styleShown) {
        rebuildWellIfNeeded();
        m_colorBinding = std::make_shared<StyleColorBinding>(m_editor);
        m_well->setColor(m_colorBinding->value());
        m_well->setWellEnabled(editable);
        m_well->applyOpenRequest(m_editor.colorOpenRequest());
    } else {
        m_colorBinding.reset();
        delete m_well;
    }
    const bool boxShape = selected && (selected->kind == ImageAnnotationKind::ellipse ||
                                       selected->kind == ImageAnnotationKind::rectangle);
    m_filled->setVisible(styleShown && boxShape);
    m_actions.value(QStringLiteral("filled"))->setEnabled(editable && styleShown && boxShape);
    if (boxShape) {
        m_filled->setChecked(selected->filled);
        m_actions.value(QStringLiteral("filled"))
            ->setIcon(annotationToolIcon(selected->filled ? QStringLiteral("square.fill")
                                                          : QStringLiteral("square"),
                                         palette().color(QPalette::Active, QPalette::WindowText)));
    }
    const bool lineWidthShown =
        styleShown && (penMode || (selected && selected->kind != ImageAnnotationKind::text));
    m_lineWidth->setVisible(lineWidthShown);
    if (lineWidthShown) {
        auto field = std::make_shared<NumberFieldBinding>(NumberFieldBinding::lineWidth(m_editor));
        m_lineWidth->setBinding({field->title(), field->focusIdentity(), field->text(), true,
                                 [field](const QString& text) { return field->commitText(text); }});
    }
}

} // namespace corvalo
