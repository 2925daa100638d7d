#include "UI/ImageEditor/ImageAnnotationInspector.h"

#include "UI/ImageEditor/ImageAnnotationFieldBindings.h"
#include "UI/L10n.h"
#include "UI/ImageEditor/AnnotationNumberField.h"
#include "UI/ImageEditor/AnnotationToolIcons.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace corvalo {

namespace {

// The text field grows from one to three lines and reports its focus to the editor.
class AnnotationTextEdit : public QPlainTextEdit {
public:
    std::function<void(bool)> onFocus;

    AnnotationTextEdit() {
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fitHeight(); });
        fitHeight();
    }

    void fitHeight() {
        const int allLines = int(document()->size().height());
        const int lines = std::clamp(allLines, 1, 3);
        setVerticalScrollBarPolicy(allLines > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        const int lineHeight = fontMetrics().lineSpacing();
        setFixedHeight(lines * lineHeight + 2 * frameWidth() + int(document()->documentMargin()) * 2);
    }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusInEvent(event);
        if (onFocus) {
            onFocus(true);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        QPlainTextEdit::focusOutEvent(event);
        if (onFocus) {
            onFocus(false);
        }
    }
};

AnnotationNumberField::Binding fieldBinding(const std::shared_ptr<NumberFieldBinding>& field) {
    return {field->title(), field->focusIdentity(), field->text(), true,
            [field](const QString& text) { return field->commitText(text); }};
}

} // namespace

ImageAnnotationInspector::ImageAnnotationInspector(ImageAnnotationEditorModel& editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* bar = new QWidget;
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);

    m_textGroup = new QWidget;
    auto* textRow = new QHBoxLayout(m_textGroup);
    textRow->setContentsMargins(0, 0, 0, 0);
    auto* text = new AnnotationTextEdit;
    m_text = text;
    m_text->setPlaceholderText(L10n::string(QStringLiteral("image_editor.text"), QStringLiteral("Text")));
    m_text->setAccessibleName(m_text->placeholderText());
    textRow->addWidget(m_text, 1);
    m_fontSize = new AnnotationNumberField(m_editor);
    m_fontSize->setFixedWidth(180);
    textRow->addWidget(m_fontSize);
    row->addWidget(m_textGroup, 1);
    m_spacer = new QWidget;
    row->addWidget(m_spacer, 1);
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_textFor || !m_text->hasFocus()) {
            return;
        }
        // Each change is written at once to the annotation the field shows: one undo step
        // per keystroke.
        const QString typed = m_text->toPlainText();
        m_editor.update(m_textFor, [&](ImageAnnotation& annotation) { annotation.text = typed; });
    });
    text->onFocus = [this](bool focused) {
        if (!m_textFor) {
            return;
        }
        if (focused) {
            m_editor.setFocusedField(EditorField::text(*m_textFor));
        } else if (m_editor.focusedField() == EditorField::text(*m_textFor)) {
            m_editor.setFocusedField(std::nullopt);
        }
    };

    const auto command = [this, row](const QString& symbol, const QString& title, const QKeySequence& key,
                                     std::function<void()> run) {
        auto* action =
            new QAction(annotationToolIcon(symbol, palette().color(QPalette::WindowText)), title, this);
        action->setToolTip(title);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
        addAction(action);
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setAccessibleName(title);
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button);
        return action;
    };
    m_previous =
        command(QStringLiteral("chevron.left"),
                L10n::string(QStringLiteral("image_editor.previous"), QStringLiteral("Previous annotation")),
                QKeySequence(Qt::CTRL | Qt::Key_P), [this] { m_editor.select(-1); });
    m_next = command(QStringLiteral("chevron.right"),
                     L10n::string(QStringLiteral("image_editor.next"), QStringLiteral("Next annotation")),
                     QKeySequence(Qt::CTRL | Qt::Key_N), [this] { m_editor.select(1); });
    m_counter = new QLabel;
    QFont counterFont = m_counter->font();
    counterFont.setPointSizeF(counterFont.pointSizeF() * 0.85);
    counterFont.setFamily(QStringLiteral("monospace")); // digits of equal width
    m_counter->setFont(counterFont);
    row->insertWidget(row->count(), m_counter);
    m_delete = command(QStringLiteral("trash"),
                       L10n::string(QStringLiteral("action.delete"), QStringLiteral("Delete")),
                       QKeySequence(Qt::CTRL | Qt::Key_D), [this] { m_editor.deleteSelection(); });

    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("geometrySection"));
    section->setAttribute(Qt::WA_StyledBackground);
    section->setStyleSheet(
        QStringLiteral("#geometrySection { background: palette(base); border-radius: 12px; }"));
    auto* sectionColumn = new QVBoxLayout(section);
    sectionColumn->setContentsMargins(12, 8, 12, 8);
    m_geometryToggle = new QToolButton;
    m_geometryToggle->setText(
        L10n::string(QStringLiteral("image_editor.geometry"), QStringLiteral("Position and Size")));
    m_geometryToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_geometryToggle->setArrowType(Qt::RightArrow);
    m_geometryToggle->setCheckable(true);
    m_geometryToggle->setAutoRaise(true);
    connect(m_geometryToggle, &QToolButton::toggled, this,
            [this](bool open) { m_editor.setShowsGeometry(open); });
    sectionColumn->addWidget(m_geometryToggle);
    m_geometryRow = new QWidget;
    auto* fields = new QHBoxLayout(m_geometryRow);
    fields->setContentsMargins(0, 6, 0, 0);
    fields->setSpacing(16);
    for (auto& field : m_geometryFields) {
        field = new AnnotationNumberField(m_editor);
        fields->addWidget(field);
    }
    sectionColumn->addWidget(m_geometryRow);
    column->addWidget(section);
    applyDirectionalIcons();
    refresh();
}

void ImageAnnotationInspector::applyDirectionalIcons() {
    // Previous points back along the reading direction and next forward, so right to
    // left the two chevrons change places.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QColor color = palette().color(QPalette::Active, QPalette::WindowText);
    m_previous->setIcon(annotationToolIcon(
        rightToLeft ? QStringLiteral("chevron.right") : QStringLiteral("chevron.left"), color));
    m_next->setIcon(annotationToolIcon(
        rightToLeft ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"), color));
}

void ImageAnnotationInspector::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        applyDirectionalIcons();
    }
}

void ImageAnnotationInspector::refresh() {
    const ImageAnnotationDocument& document = m_editor.document();
    setEnabled(m_editor.editable());
    const bool any = !document.annotations.isEmpty();
    m_previous->setEnabled(any && m_editor.editable());
    m_next->setEnabled(any && m_editor.editable());
    m_delete->setEnabled(document.selectedID.has_value() && m_editor.editable());
    const qsizetype position =
        document.selectedID ? document.indexOf(*document.selectedID).value_or(-1) + 1 : qsizetype(0);
    m_counter->setText(QStringLiteral("%1 / %2").arg(position).arg(document.annotations.size()));
    refreshText();
    refreshGeometry();
}

void ImageAnnotationInspector::refreshText() {
    const ImageAnnotation* selected = m_editor.selected();
    const bool isText = selected && selected->kind == ImageAnnotationKind::text;
    m_textGroup->setVisible(isText);
    m_spacer->setVisible(!isText);
    if (!isText) {
        m_textFor.reset();
        return;
    }
    if (m_textFor != selected->id || m_text->toPlainText() != selected->text) {
        const QSignalBlocker quiet(m_text);
        const bool fresh = m_textFor != selected->id;
        m_textFor = selected->id;
        if (fresh || !m_text->hasFocus()) {
            m_text->setPlainText(selected->text); // a new field for another annotation
        } else {
            // The stored text differs from the typed one only when it was cut at 2000 characters.
            QTextCursor cursor = m_text->textCursor();
            m_text->setPlainText(selected->text);
            cursor.setPosition(std::min<int>(cursor.position(), int(selected->text.size())));
            m_text->setTextCursor(cursor);
        }
        static_cast<AnnotationTextEdit*>(m_text)->fitHeight();
    }
    if (m_editor.focusedField() == EditorField::text(selected->id) && !m_text->hasFocus() && isVisible()) {
        m_text->setFocus(Qt::OtherFocusReason);
        m_text->selectAll(); // typing replaces the placeholder text of a new annotation
    }
    m_fontSize->setBinding(
        fieldBinding(std::make_shared<NumberFieldBinding>(NumberFieldBinding::fontSize(m_editor))));
}

void ImageAnnotationInspector::refreshGeometry() {
    const ImageAnnotation* selected = m_editor.selected();
    {
        const QSignalBlocker quiet(m_geometryToggle);
        m_geometryToggle->setChecked(m_editor.showsGeometry());
    }
    m_geometryToggle->setArrowType(m_editor.showsGeometry() ? Qt::DownArrow : Qt::RightArrow);
    m_geometryRow->setVisible(m_editor.showsGeometry());
    m_geometryToggle->parentWidget()->setEnabled(selected != nullptr);
    const QSizeF size = m_editor.imageSize();
    if (selected && isConnector(selected->kind)) {
        const auto endpoint = [&](bool end, EndpointFieldBinding::Axis axis, const char* name, double limit) {
            auto field =
                std::make_shared<EndpointFieldBinding>(m_editor, end, axis, QString::fromLatin1(name), limit);
            return AnnotationNumberField::Binding{
                field->title(), field->focusIdentity(), field->text(), true,
                [field](const QString& text) { return field->commitText(text); }};
        };
        m_geometryFields[0]->setBinding(endpoint(false, EndpointFieldBinding::Axis::x, "X", size.width()));
        m_geometryFields[1]->setBinding(endpoint(false, EndpointFieldBinding::Axis::y, "Y", size.height()));
        m_geometryFields[2]->setBinding(endpoint(true, EndpointFieldBinding::Axis::x, "X", size.width()));
        m_geometryFields[3]->setBinding(endpoint(true, EndpointFieldBinding::Axis::y, "Y", size.height()));
        return;
    }
    m_geometryFields[0]->setBinding(
        fieldBinding(std::make_shared<NumberFieldBinding>(NumberFieldBinding::x(m_editor))));
    m_geometryFields[1]->setBinding(
        fieldBinding(std::make_shared<NumberFieldBinding>(NumberFieldBinding::y(m_editor))));
    if (selected && selected->kind == ImageAnnotationKind::pen) {
        for (const bool isWidth : {true, false}) {
            auto field = std::make_shared<PenDimensionBinding>(
                m_editor,
                isWidth ? L10n::string(QStringLiteral("image_editor.width"), QStringLiteral("Width"))
                        : L10n::string(QStringLiteral("image_editor.height"), QStringLiteral("Height")),
                isWidth);
            m_geometryFields[isWidth ? 2 : 3]->setBinding(
                {field->title(), field->focusIdentity(), field->text(), field->isEnabled(),
                 [field](const QString& text) { return field->commitText(text); }});
        }
        return;
    }
    m_geometryFields[2]->setBinding(
        fieldBinding(std::make_shared<NumberFieldBinding>(NumberFieldBinding::width(m_editor))));
    m_geometryFields[3]->setBinding(
        fieldBinding(std::make_shared<NumberFieldBinding>(NumberFieldBinding::height(m_editor))));
}

} // namespace corvalo
